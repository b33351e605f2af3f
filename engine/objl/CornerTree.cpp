#include "engine/objl/CornerTree.h"

#include <algorithm>
#include <cmath>

namespace objl {

namespace {

constexpr uint32_t kLeafSize = 8;

// A corner counts as near a triangle within this share of the face's largest
// coordinate: a few hundred float steps, far more than the rounding of the
// float test, far less than any shape a model draws.
constexpr double kRelativeTolerance = 1e-5;

struct D3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

D3 toD3(const Vector3& v) { return {v.x, v.y, v.z}; }
D3 operator-(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(const D3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dotD(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 crossD(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The largest value of dot(n, p) over a box of half sizes h around p = 0.
double reach(const D3& n, const D3& h) { return std::abs(n.x) * h.x + std::abs(n.y) * h.y + std::abs(n.z) * h.z; }

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool lessByPosition(const Vector3& a, const Vector3& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

float coordinate(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

} // namespace

// A candidate ear in double precision: its plane and the three planes
// through its edges that stand upright on it, each with its normal pointing
// into the ear.
struct CornerTree::Ear {
    Vector3 t1, t2, t3;
    D3 origin;      // t1
    D3 normal;      // unit
    D3 edgeFrom[3]; // a point of each edge
    D3 edgeIn[3];   // unit, in the plane, across the edge towards the ear
    double tolerance = 0.0;

    [[nodiscard]] bool near(const Vector3& p) const
    {
        const D3 q = toD3(p);
        for (int k = 0; k < 3; ++k)
            if (dotD(edgeIn[k], q - edgeFrom[k]) < -tolerance)
                return false;
        return std::abs(dotD(normal, q - origin)) <= tolerance;
    }

    [[nodiscard]] bool mayHold(const Node& node) const
    {
        const D3 lo = toD3(node.lo);
        const D3 hi = toD3(node.hi);
        const D3 centre = (D3{lo.x + hi.x, lo.y + hi.y, lo.z + hi.z}) * 0.5;
        const D3 half = (hi - lo) * 0.5;
        for (int k = 0; k < 3; ++k)
            if (dotD(edgeIn[k], centre - edgeFrom[k]) + reach(edgeIn[k], half) < -tolerance)
                return false;
        const double offset = dotD(normal, centre - origin);
        const double spread = reach(normal, half);
        return offset - spread <= tolerance && offset + spread >= -tolerance;
    }

    [[nodiscard]] bool blockedBy(const Vector3& p) const
    {
        return p != t1 && p != t2 && p != t3 && near(p) && pointInTriangle(p, t1, t2, t3);
    }
};

CornerTree::CornerTree(const std::vector<Vertex>& face)
{
    // The test depends on a corner's position only, and a corner that is not
    // finite never passes it: each finite position is kept once.
    points_.reserve(face.size());
    double largest = 0.0;
    for (const Vertex& v : face) {
        if (!finite(v.position))
            continue;
        points_.push_back(v.position);
        largest = std::max({largest, std::abs(double(v.position.x)), std::abs(double(v.position.y)),
                            std::abs(double(v.position.z))});
    }
    std::sort(points_.begin(), points_.end(), lessByPosition);
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    tolerance_ = kRelativeTolerance * largest;
    if (!points_.empty())
        build(0, static_cast<uint32_t>(points_.size()));
}

uint32_t CornerTree::build(uint32_t begin, uint32_t end)
{
    Node node;
    node.begin = begin;
    node.end = end;
    node.lo = node.hi = points_[begin];
    for (uint32_t i = begin + 1; i < end; ++i) {
        const Vector3& p = points_[i];
        node.lo = {std::min(node.lo.x, p.x), std::min(node.lo.y, p.y), std::min(node.lo.z, p.z)};
        node.hi = {std::max(node.hi.x, p.x), std::max(node.hi.y, p.y), std::max(node.hi.z, p.z)};
    }
    const auto index = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(node);
    if (end - begin <= kLeafSize)
        return index;

    // Split at the median along the box's longest side.
    const Vector3 size = node.hi - node.lo;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(points_.begin() + begin, points_.begin() + middle, points_.begin() + end,
                     [axis](const Vector3& a, const Vector3& b) { return coordinate(a, axis) < coordinate(b, axis); });
    const uint32_t left = build(begin, middle);
    const uint32_t right = build(middle, end);
    nodes_[index].left = left;
    nodes_[index].right = right;
    return index;
}

bool CornerTree::anyInside(const Vector3& t1, const Vector3& t2, const Vector3& t3) const
{
    // pointInTriangle measures a corner's offset from the plane along the
    // unit normal. Without a normal that offset is NaN and no corner passes;
    // a normal too long for floats makes every offset 0, so that the test no
    // longer asks for the plane: then the tolerance cannot be trusted.
    const float normalLength = length(triangleNormal(t1, t2, t3));
    if (normalLength == 0.0f)
        return false;
    if (!std::isfinite(normalLength) || !finite(t1) || !finite(t2) || !finite(t3))
        return anyInsideByScan(t1, t2, t3);

    Ear ear;
    ear.t1 = t1;
    ear.t2 = t2;
    ear.t3 = t3;
    ear.tolerance = tolerance_;
    const D3 a = toD3(t1);
    const D3 b = toD3(t2);
    const D3 c = toD3(t3);
    const D3 n = crossD(b - a, c - a);
    const double nn = std::sqrt(dotD(n, n));
    if (!(nn > 0.0) || !std::isfinite(nn))
        return anyInsideByScan(t1, t2, t3);
    ear.origin = a;
    ear.normal = n * (1.0 / nn);
    const D3 corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const D3& from = corners[k];
        const D3& to = corners[(k + 1) % 3];
        const D3& opposite = corners[(k + 2) % 3];
        D3 in = crossD(to - from, ear.normal);
        const double inLength = std::sqrt(dotD(in, in));
        if (!(inLength > 0.0) || !std::isfinite(inLength))
            return anyInsideByScan(t1, t2, t3);
        in = in * (1.0 / inLength);
        if (dotD(in, opposite - from) < 0.0)
            in = in * -1.0;
        ear.edgeFrom[k] = from;
        ear.edgeIn[k] = in;
    }
    return search(ear);
}

bool CornerTree::search(const Ear& ear) const
{
    if (nodes_.empty())
        return false;
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        ++work_;
        if (!ear.mayHold(node))
            continue;
        if (node.left == 0) {
            work_ += node.end - node.begin;
            for (uint32_t i = node.begin; i < node.end; ++i)
                if (ear.blockedBy(points_[i]))
                    return true;
            continue;
        }
        stack[top++] = node.right;
        stack[top++] = node.left;
    }
    return false;
}

bool CornerTree::anyInsideByScan(const Vector3& t1, const Vector3& t2, const Vector3& t3) const
{
    work_ += points_.size();
    for (const Vector3& p : points_)
        if (p != t1 && p != t2 && p != t3 && pointInTriangle(p, t1, t2, t3))
            return true;
    return false;
}

} // namespace objl
