#include <algorithm>
#include <cstddef>

#include "engine/objl/ObjFileLoader.h"

namespace objl {

namespace {

constexpr size_t noCorner = static_cast<size_t>(-1);

// Corners are matched by position. Each of a triangle's three points takes
// the first corner at its position that the triangle does not use yet, so a
// face that visits a position twice still gives exactly three indices.
size_t findCorner(const std::vector<Vertex>& face, const Vector3& position, size_t skipA, size_t skipB)
{
    for (size_t j = 0; j < face.size(); ++j)
        if (j != skipA && j != skipB && face[j].position == position)
            return j;
    return noCorner;
}

// The three indices come out in ascending order, which keeps the face's winding.
void emitTriangle(std::vector<uint32_t>& out, const std::vector<Vertex>& face, const Vector3& a, const Vector3& b,
                  const Vector3& c)
{
    const size_t ia = findCorner(face, a, noCorner, noCorner);
    const size_t ib = ia == noCorner ? noCorner : findCorner(face, b, ia, noCorner);
    const size_t ic = ib == noCorner ? noCorner : findCorner(face, c, ia, ib);
    if (ic == noCorner)
        return;
    uint32_t corners[3] = {static_cast<uint32_t>(ia), static_cast<uint32_t>(ib), static_cast<uint32_t>(ic)};
    std::sort(corners, corners + 3);
    out.insert(out.end(), corners, corners + 3);
}

bool otherCornerInside(const std::vector<Vertex>& face, const Vector3& prev, const Vector3& cur, const Vector3& next)
{
    for (const Vertex& v : face) {
        const Vector3& p = v.position;
        if (p != prev && p != cur && p != next && pointInTriangle(p, prev, cur, next))
            return true;
    }
    return false;
}

// The first corner still left whose position differs from the three given,
// or the origin when there is none.
Vector3 fourthCorner(const std::vector<Vertex>& face, const std::vector<size_t>& left, const Vector3& a,
                     const Vector3& b, const Vector3& c)
{
    for (size_t k : left) {
        const Vector3& p = face[k].position;
        if (p != a && p != b && p != c)
            return p;
    }
    return {};
}

} // namespace

void ObjFileLoader::triangulate(std::vector<uint32_t>& out, const std::vector<Vertex>& faceVertices)
{
    const std::vector<Vertex>& face = faceVertices;
    const size_t n = face.size();
    if (n < 3)
        return;
    if (n == 3) {
        out.insert(out.end(), {0u, 1u, 2u});
        return;
    }

    // The corners not cut off yet, as indices into the face.
    std::vector<size_t> left(n);
    for (size_t k = 0; k < n; ++k)
        left[k] = k;

    size_t i = 0;
    while (i < left.size()) {
        const size_t last = left.size() - 1;
        const Vector3 prev = face[left[i == 0 ? last : i - 1]].position;
        const Vector3 cur = face[left[i]].position;
        const Vector3 next = face[left[i == last ? 0 : i + 1]].position;

        if (left.size() == 4) {
            emitTriangle(out, face, cur, prev, next);
            emitTriangle(out, face, prev, next, fourthCorner(face, left, cur, prev, next));
            return;
        }

        // Straight corners (0 or 180 degrees) are never ears; a NaN angle from
        // a zero-length edge is not skipped here.
        const float angle = static_cast<float>(angleBetween(prev - cur, next - cur) * (180 / 3.14159265359));
        if (angle <= 0 || angle >= 180 || otherCornerInside(face, prev, cur, next)) {
            ++i;
            continue;
        }

        emitTriangle(out, face, cur, prev, next);
        // Cut off the first corner at this position; by identity when no
        // position compares equal (NaN), so that the loop always shrinks.
        auto cut = std::find_if(left.begin(), left.end(), [&](size_t k) { return face[k].position == cur; });
        left.erase(cut != left.end() ? cut : left.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
    }
}

} // namespace objl
