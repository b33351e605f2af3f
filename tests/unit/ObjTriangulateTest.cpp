#include "engine/objl/ObjFileLoader.h"
#include "engine/objl/ObjText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using objl::Vector3;
using Indices = std::vector<uint32_t>;

Indices triangulate(const std::vector<Vector3>& corners)
{
    std::vector<objl::Vertex> face(corners.size());
    for (size_t k = 0; k < corners.size(); ++k)
        face[k].position = corners[k];
    Indices out;
    objl::ObjFileLoader::triangulate(out, face);
    return out;
}

// Twice the signed area in the xy plane, positive for counter-clockwise.
float signedArea2(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

TEST(ObjVector, ComparisonsAreExact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
    EXPECT_FALSE(Vector3(nan, 0, 0) == Vector3(nan, 0, 0));
    EXPECT_TRUE(Vector3(nan, 0, 0) != Vector3(nan, 0, 0));
    EXPECT_EQ(2.0f * Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3(2, 4, 6) / 2.0f, Vector3(1, 2, 3));
}

TEST(ObjVector, AnglesAndProjection)
{
    EXPECT_EQ(objl::angleBetween(Vector3(1, 0, 0), Vector3(2, 0, 0)), 0.0f);
    EXPECT_EQ(objl::angleBetween(Vector3(1, 0, 0), Vector3(-3, 0, 0)), std::acos(-1.0f));
    EXPECT_TRUE(std::isnan(objl::angleBetween(Vector3(), Vector3(1, 0, 0))));
    EXPECT_EQ(objl::project(Vector3(3, 4, 5), Vector3(0, 0, 2)), Vector3(0, 0, 5));
    EXPECT_EQ(objl::triangleNormal(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
}

TEST(ObjVector, PointInTriangleNeedsThePrismAndExactlyThePlane)
{
    const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    EXPECT_TRUE(objl::pointInTriangle(a, a, b, c));
    EXPECT_TRUE(objl::pointInTriangle(Vector3(0.5f, 0.5f, 0), a, b, c));
    EXPECT_TRUE(objl::pointInTriangle(Vector3(1, 0, 0), a, b, c)); // on an edge
    EXPECT_FALSE(objl::pointInTriangle(Vector3(2, 2, 0), a, b, c));
    EXPECT_FALSE(objl::pointInTriangle(Vector3(0.5f, 0.5f, 0.001f), a, b, c));
    EXPECT_FALSE(objl::pointInTriangle(Vector3(0.5f, 0, 0), a, b, Vector3(1, 0, 0))); // degenerate
}

struct FaceCase {
    const char* name;
    std::vector<Vector3> corners;
    Indices expected;
};

const FaceCase faceCases[] = {
    {"TwoCorners", {{0, 0, 0}, {1, 0, 0}}, {}},
    {"DegenerateTriangle", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2}},
    {"Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 3, 1, 2, 3}},
    {"ConvexPentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, {0, 1, 4, 1, 2, 4, 2, 3, 4}},
    {"ConvexHexagonIsAFanToTheLastCorner",
     {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}},
     {0, 1, 5, 1, 2, 5, 2, 3, 5, 3, 4, 5}},
    // Corner 0 lies on the line from corner 4 to corner 1: it is never an ear.
    {"StraightCornerIsSkipped", {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {0, 1, 2, 0, 2, 4, 2, 3, 4}},
    // The triangles at corners 0 and 1 hold corner 3, so corner 2 is the first
    // ear. Corner 3 turns back, so the four corners left are split at it.
    {"CornersWhoseTriangleHoldsAnotherCornerAreSkipped",
     {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}},
     {1, 2, 3, 0, 3, 4, 0, 1, 3}},
    // Corner 2 turns back: the diagonal from corner 1 to corner 3 lies outside.
    {"ConcaveQuadIsSplitAtItsInnerDiagonal", {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}, {0, 2, 3, 0, 1, 2}},
    // Corner 0 turns back. Its triangle holds no corner, yet it is no ear:
    // the triangle lies outside the face.
    {"ReflexCornerIsNoEar", {{2, 1, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}, {0, 1, 2, 0, 2, 4, 2, 3, 4}},
};

class Triangulation : public testing::TestWithParam<FaceCase> {};

TEST_P(Triangulation, GivesTheExpectedTriangles)
{
    EXPECT_EQ(triangulate(GetParam().corners), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Faces, Triangulation, testing::ValuesIn(faceCases),
                         [](const testing::TestParamInfo<FaceCase>& row) { return std::string(row.param.name); });

TEST(Triangulation, ConcaveFaceIsCoveredExactlyWithItsOwnWinding)
{
    // An L shape, counter-clockwise: area 3.
    const std::vector<Vector3> l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const Indices out = triangulate(l);
    ASSERT_EQ(out.size(), 12u);
    float area = 0;
    for (size_t t = 0; t < out.size(); t += 3) {
        const float a = signedArea2(l[out[t]], l[out[t + 1]], l[out[t + 2]]);
        EXPECT_GT(a, 0.0f) << "triangle " << t / 3;
        area += a / 2;
    }
    EXPECT_EQ(area, 3.0f);
}

// A square with a square hole, joined to the hole by a bridge that the face
// walks there and back, so that two positions come twice. Whichever corner
// the face starts at, and whichever way it winds, every triangle faces the
// way the face does and together they cover the square less the hole.
TEST(Triangulation, SquareWithABridgedHoleFacesOneWay)
{
    const std::vector<Vector3> keyhole = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0},
                                          {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0}};
    for (const float winding : {1.0f, -1.0f}) {
        std::vector<Vector3> face = keyhole;
        if (winding < 0)
            std::reverse(face.begin(), face.end());
        for (size_t start = 0; start < face.size(); ++start) {
            SCOPED_TRACE(testing::Message() << "winding " << winding << ", starting at corner " << start);
            const Indices out = triangulate(face);
            ASSERT_EQ(out.size(), 3u * (face.size() - 2));
            float area = 0;
            for (size_t t = 0; t < out.size(); t += 3) {
                const float a = signedArea2(face[out[t]], face[out[t + 1]], face[out[t + 2]]);
                EXPECT_GT(a * winding, 0.0f) << "triangle " << t / 3;
                area += a / 2;
            }
            EXPECT_EQ(area, 12.0f * winding);
            std::rotate(face.begin(), face.begin() + 1, face.end());
        }
    }
}

// A star of many corners, every other one turning back: ear clipping must
// neither cut the reflex corners nor lose track of the ears around the face.
TEST(Triangulation, LargeStarIsCoveredExactlyWithItsOwnWinding)
{
    const size_t n = 5000;
    std::vector<Vector3> star(n);
    double polygonArea = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double angle = 2 * 3.14159265358979 * double(k) / double(n);
        const double radius = k % 2 ? 90.0 : 100.0;
        star[k] = Vector3(float(radius * std::cos(angle)), float(radius * std::sin(angle)), 0);
    }
    for (size_t k = 0; k < n; ++k) {
        const Vector3& a = star[k];
        const Vector3& b = star[(k + 1) % n];
        polygonArea += (double(a.x) * b.y - double(b.x) * a.y) / 2;
    }
    const Indices out = triangulate(star);
    ASSERT_EQ(out.size(), 3 * (n - 2));
    double area = 0.0;
    for (size_t t = 0; t < out.size(); t += 3) {
        const float a = signedArea2(star[out[t]], star[out[t + 1]], star[out[t + 2]]);
        EXPECT_GT(a, 0.0f) << "triangle " << t / 3;
        area += a / 2;
    }
    EXPECT_NEAR(area, polygonArea, 1e-6 * polygonArea);
}

// Ear clipping as plainly as it can be written: after every ear the scan
// starts again at the first corner left, and every corner of the face is
// tested against each candidate ear. The triangulation remembers which
// corners failed and searches a tree of corners instead; it must cut the same
// ears in the same order.
Indices plainEarClipping(const std::vector<Vector3>& p)
{
    const size_t n = p.size();
    Indices out;
    if (n < 3)
        return out;
    double nx = 0, ny = 0, nz = 0; // Newell's normal: the face's winding
    for (size_t k = 0; k < n; ++k) {
        const Vector3& a = p[k];
        const Vector3& b = p[(k + 1) % n];
        nx += (double(a.y) - b.y) * (double(a.z) + b.z);
        ny += (double(a.z) - b.z) * (double(a.x) + b.x);
        nz += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    const auto turn = [&](size_t i, size_t j, size_t k) {
        const double ax = double(p[j].x) - p[i].x, ay = double(p[j].y) - p[i].y, az = double(p[j].z) - p[i].z;
        const double bx = double(p[k].x) - p[j].x, by = double(p[k].y) - p[j].y, bz = double(p[k].z) - p[j].z;
        return (ay * bz - az * by) * nx + (az * bx - ax * bz) * ny + (ax * by - ay * bx) * nz;
    };
    const auto emit = [&](size_t a, size_t b, size_t c) {
        uint32_t t[3] = {uint32_t(a), uint32_t(b), uint32_t(c)};
        std::sort(t, t + 3);
        out.insert(out.end(), t, t + 3);
    };
    std::vector<size_t> left(n);
    for (size_t k = 0; k < n; ++k)
        left[k] = k;
    for (size_t i = 0; i < left.size();) {
        const size_t last = left.size() - 1;
        const size_t ip = left[i == 0 ? last : i - 1], ic = left[i], in = left[i == last ? 0 : i + 1];
        if (left.size() == 4) {
            const size_t ia = left[(i + 2) % 4];
            if (turn(ip, ic, in) < 0 || turn(in, ia, ip) < 0) {
                emit(ip, ic, ia);
                emit(ic, in, ia);
            } else {
                emit(ic, ip, in);
                emit(ip, in, ia);
            }
            break;
        }
        const float angle = static_cast<float>(objl::angleBetween(p[ip] - p[ic], p[in] - p[ic]) * (180 / 3.14159265359));
        bool ear = !(angle <= 0 || angle >= 180) && turn(ip, ic, in) >= 0;
        for (size_t j = 0; ear && j < n; ++j)
            if (p[j] != p[ip] && p[j] != p[ic] && p[j] != p[in] && objl::pointInTriangle(p[j], p[ip], p[ic], p[in]))
                ear = false;
        if (!ear) {
            ++i;
            continue;
        }
        emit(ip, ic, in);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
    }
    return out;
}

TEST(Triangulation, CutsTheSameEarsAsThePlainScan)
{
    // Small whole coordinates: exact arithmetic, with corners on each other's
    // edges, repeated positions, straight corners and crossing edges.
    std::mt19937 random(7);
    const auto pick = [&](int below) { return float(random() % unsigned(below)); };
    const auto shapes = {
        // star-shaped around the origin, radius 1 to 6
        std::function<Vector3(size_t, size_t)>([&](size_t k, size_t n) {
            const double angle = 2 * 3.14159265358979 * double(k) / double(n);
            const double radius = 1 + pick(6);
            return Vector3(std::round(3 * radius * std::cos(angle)), std::round(3 * radius * std::sin(angle)), 0);
        }),
        // anywhere on a 5 x 5 grid
        std::function<Vector3(size_t, size_t)>([&](size_t, size_t) { return Vector3(pick(5), pick(5), 0); }),
        // anywhere in a 4 x 4 x 2 block
        std::function<Vector3(size_t, size_t)>([&](size_t, size_t) { return Vector3(pick(4), pick(4), pick(2)); }),
        // star-shaped with coordinates that are not whole, on a tilted plane
        std::function<Vector3(size_t, size_t)>([&](size_t k, size_t n) {
            const double angle = 2 * 3.14159265358979 * double(k) / double(n);
            const double radius = 0.2 + pick(1000) / 1000.0;
            const float x = float(radius * std::cos(angle)), y = float(radius * std::sin(angle));
            return Vector3(x, y, 0.3f * x + 0.5f * y);
        }),
    };
    size_t shapeNumber = 0;
    for (const auto& corner : shapes) {
        for (int face = 0; face < 150; ++face) {
            const size_t n = 4 + random() % 40;
            std::vector<Vector3> corners(n);
            for (size_t k = 0; k < n; ++k)
                corners[k] = corner(k, n);
            EXPECT_EQ(triangulate(corners), plainEarClipping(corners))
                << "shape " << shapeNumber << ", face " << face << " of " << n << " corners";
        }
        ++shapeNumber;
    }
}

TEST(Triangulation, RepeatedPositionsStillGiveWholeTriangles)
{
    // The face visits (1, 0, 0) twice, as polygons bridged to a hole do.
    const std::vector<Vector3> face = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {1, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const Indices out = triangulate(face);
    EXPECT_EQ(out.size() % 3, 0u);
    EXPECT_LE(out.size(), 12u);
    for (size_t t = 0; t < out.size(); t += 3) {
        EXPECT_NE(out[t], out[t + 1]);
        EXPECT_NE(out[t + 1], out[t + 2]);
        EXPECT_LT(out[t + 2], face.size());
    }
    // Every corner at one position: bounded output, no endless loop.
    EXPECT_EQ(triangulate(std::vector<Vector3>(50, Vector3(1, 1, 1))).size() % 3, 0u);
}

TEST(Triangulation, NonFiniteCornersEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Indices out = triangulate({{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}, {inf, 1, 0}, {0, nan, 0}, {0, 0, 0}});
    for (uint32_t index : out)
        EXPECT_LT(index, 6u);
    EXPECT_EQ(out.size() % 3, 0u);
}

TEST(ObjText, TokensAndSplitting)
{
    EXPECT_EQ(objl::leadingToken(""), "");
    EXPECT_EQ(objl::leadingToken(" \t "), "");
    EXPECT_EQ(objl::leadingToken("\t usemtl  red "), "usemtl");
    EXPECT_EQ(objl::afterLeadingToken("\t usemtl  red  light \t"), "red  light");
    EXPECT_EQ(objl::afterLeadingToken("newmtl"), "");
    EXPECT_EQ(objl::afterLeadingToken("newmtl  "), "");

    std::vector<std::string> out;
    objl::splitString("1 2 3", out, " ");
    EXPECT_EQ(out, (std::vector<std::string>{"1", "2", "3"}));
    objl::splitString("1//3", out, "/");
    EXPECT_EQ(out, (std::vector<std::string>{"1", "", "3"}));
    objl::splitString("/1/", out, "/");
    EXPECT_EQ(out, (std::vector<std::string>{"", "1"}));
    objl::splitString("1  2", out, " ");
    EXPECT_EQ(out, (std::vector<std::string>{"1", "", "2"}));
    objl::splitString("", out, " ");
    EXPECT_TRUE(out.empty());
    objl::splitString("a::b", out, "::");
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
}

TEST(ObjText, IndicesSelectOnlyExistingElements)
{
    const std::vector<Vector3> list = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(objl::elementByObjIndex(list, "1")->x, 1.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "3")->x, 3.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "-1")->x, 3.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "-3")->x, 1.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "+2")->x, 2.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "2abc")->x, 2.0f);
    for (const char* bad : {"0", "4", "-4", "", "x", "-", "4294967297", "-9223372036854775808", "99999999999999999999"})
        EXPECT_EQ(objl::elementByObjIndex(list, bad), nullptr) << bad;
    EXPECT_EQ(objl::elementByObjIndex(std::vector<objl::Vector2>{}, "1"), nullptr);
}

} // namespace
