#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/objl/CornerTree.h"
#include "engine/objl/ObjFileLoader.h"

namespace objl {

namespace {

// Each triangle is made of the face's own corners, never of other corners
// that happen to share their positions, and its indices come out in
// ascending order: a rotation of the face's order, which keeps its winding.
void emitTriangle(std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t corners[3] = {a, b, c};
    std::sort(corners, corners + 3);
    out.insert(out.end(), corners, corners + 3);
}

// The corners not cut off yet, as a ring in the face's order. Corners are
// only ever removed, so the first corner left is the one with the smallest
// index and the ring's order is the order of the indices.
struct Ring {
    explicit Ring(uint32_t n) : next(n), prev(n)
    {
        for (uint32_t k = 0; k < n; ++k) {
            next[k] = k + 1 == n ? 0 : k + 1;
            prev[k] = k == 0 ? n - 1 : k - 1;
        }
    }

    void remove(uint32_t k)
    {
        next[prev[k]] = next[k];
        prev[next[k]] = prev[k];
    }

    std::vector<uint32_t> next;
    std::vector<uint32_t> prev;
};

// The face's normal by Newell's method: the sum of its edges' contributions,
// so that it follows the face's winding even where the face is not convex.
// Zero when the face encloses no area (or has corners that are not finite):
// then the face has no winding to keep.
struct Winding {
    explicit Winding(const std::vector<Vertex>& face)
    {
        for (size_t k = 0; k < face.size(); ++k) {
            const Vector3& a = face[k].position;
            const Vector3& b = face[k + 1 == face.size() ? 0 : k + 1].position;
            x += (double(a.y) - b.y) * (double(a.z) + b.z);
            y += (double(a.z) - b.z) * (double(a.x) + b.x);
            z += (double(a.x) - b.x) * (double(a.y) + b.y);
        }
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            x = y = z = 0.0;
    }

    // Positive where the corner turns the way the face winds, negative where
    // it turns back (a reflex corner), zero without a winding.
    [[nodiscard]] double turn(const Vector3& prev, const Vector3& cur, const Vector3& next) const
    {
        const double ax = double(cur.x) - prev.x, ay = double(cur.y) - prev.y, az = double(cur.z) - prev.z;
        const double bx = double(next.x) - cur.x, by = double(next.y) - cur.y, bz = double(next.z) - cur.z;
        return (ay * bz - az * by) * x + (az * bx - ax * bz) * y + (ax * by - ay * bx) * z;
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Four corners left: the first, its neighbours and the one across. They are
// split between the neighbours unless the first corner or the one across
// turns back, which puts that diagonal outside.
void closeQuad(std::vector<uint32_t>& out, const std::vector<Vertex>& face, const Winding& winding, uint32_t cur,
               uint32_t prev, uint32_t next, uint32_t across)
{
    const auto at = [&](uint32_t k) -> const Vector3& { return face[k].position; };
    if (winding.turn(at(prev), at(cur), at(next)) < 0 || winding.turn(at(next), at(across), at(prev)) < 0) {
        emitTriangle(out, prev, cur, across);
        emitTriangle(out, cur, next, across);
        return;
    }
    emitTriangle(out, cur, prev, next);
    emitTriangle(out, prev, next, across);
}

// Ear clipping. A corner is an ear when the angle between its two edges lies
// strictly between 0 and 180 degrees (a NaN angle from a zero-length edge
// does not stop it), it does not turn against the face's winding, and no
// other corner of the face lies in the triangle it makes with its
// neighbours. The ears are cut in the order of a scan that starts again at
// the first corner left after every ear; four corners left are closed by two
// triangles, split at the diagonal that lies inside them.
//
// Starting again at the first corner would test the same corners over and
// over. A corner's verdict depends only on its two neighbours, and only the
// neighbours of a cut ear change, so the scan remembers which corners failed
// with their present neighbours and goes on from the first one that has not:
// the same ears in the same order, at one test per corner plus two per ear.
// Kept out of line, so that triangles and quads, the faces of nearly every
// model, pay nothing for it.
//
// The work of the corner tests is counted: past workLimit the face is given
// up, with nothing appended, and false returned. workDone gets the work
// taken either way.
[[gnu::noinline]] bool clipEars(std::vector<uint32_t>& out, const std::vector<Vertex>& face, uint64_t workLimit,
                                uint64_t& workDone)
{
    const size_t n = face.size();
    const auto end = static_cast<uint32_t>(n); // the scan has passed the last corner
    const Winding winding(face);
    Ring ring(end);
    std::vector<bool> failed(n, false); // not an ear with its present neighbours
    std::optional<CornerTree> corners;  // built at the first ear test that needs it
    uint32_t first = 0;
    uint32_t scan = 0;
    size_t left = n;
    const size_t start = out.size();
    const auto giveUp = [&] {
        workDone = corners->work();
        out.resize(start);
        return false;
    };

    const auto isEar = [&](uint32_t k) {
        const Vector3& prev = face[ring.prev[k]].position;
        const Vector3& cur = face[k].position;
        const Vector3& next = face[ring.next[k]].position;
        // Straight corners (0 or 180 degrees) are never ears.
        const float angle = static_cast<float>(angleBetween(prev - cur, next - cur) * (180 / 3.14159265359));
        if (angle <= 0 || angle >= 180)
            return false;
        // A reflex corner's triangle lies outside the face.
        if (winding.turn(prev, cur, next) < 0)
            return false;
        if (!corners)
            corners.emplace(face);
        return !corners->anyInside(prev, cur, next);
    };

    while (left > 4) {
        // The first corner left is looked at again whenever its neighbours
        // changed; every corner between it and the scan has failed as it is.
        uint32_t k = 0;
        if (!failed[first])
            k = first;
        else if (scan != end)
            k = scan;
        else
            break; // no ear left: the remaining corners stay uncovered
        const uint32_t prev = ring.prev[k];
        const uint32_t next = ring.next[k];
        const bool last = next == first;

        const bool ear = isEar(k);
        if (corners && corners->work() > workLimit)
            return giveUp();
        if (!ear) {
            failed[k] = true;
            if (k == scan)
                scan = last ? end : next;
            continue;
        }

        emitTriangle(out, prev, k, next);
        ring.remove(k);
        --left;
        if (k == first)
            first = next;
        if (k == scan)
            scan = last ? end : next;
        for (uint32_t changed : {prev, next}) {
            failed[changed] = false;
            if (changed != first && changed < scan)
                scan = changed;
        }
    }

    workDone = corners ? corners->work() : 0;
    if (left == 4)
        closeQuad(out, face, winding, first, ring.prev[first], ring.next[first], ring.next[ring.next[first]]);
    return true;
}

} // namespace

bool ObjFileLoader::triangulate(std::vector<uint32_t>& out, const std::vector<Vertex>& faceVertices,
                                uint64_t* workLeft)
{
    const std::vector<Vertex>& face = faceVertices;
    const size_t n = face.size();
    if (n < 3 || n > std::numeric_limits<uint32_t>::max() - 1)
        return true;
    if (n == 3) {
        out.insert(out.end(), {0u, 1u, 2u});
        return true;
    }
    if (n == 4) {
        closeQuad(out, face, Winding(face), 0, 3, 1, 2);
        return true;
    }
    uint64_t workDone = 0;
    const bool done = clipEars(out, face, workLeft ? *workLeft : std::numeric_limits<uint64_t>::max(), workDone);
    if (workLeft)
        *workLeft -= std::min(workDone, *workLeft);
    return done;
}

} // namespace objl
