#pragma once

#include <cstdint>
#include <vector>

#include "engine/objl/Vector.h"

namespace objl {

// The corner positions of one face, sorted into a tree of boxes, so that ear
// clipping can ask whether a corner lies in a candidate ear without testing
// every corner of a large face. Built once per face; faces of a few corners
// need none.
class CornerTree {
public:
    explicit CornerTree(const std::vector<Vertex>& face);

    // True when some corner of the face whose position differs from all three
    // given ones passes pointInTriangle(corner, t1, t2, t3). Only corners
    // within a small tolerance of the triangle are tested; one that the float
    // test counts in only through rounding, well away from the triangle, is
    // not. When the triangle is too large or too thin for the tolerance to
    // hold, every corner is tested.
    [[nodiscard]] bool anyInside(const Vector3& t1, const Vector3& t2, const Vector3& t3) const;

    // The boxes and corners anyInside has looked at so far: what the
    // questions asked have cost.
    [[nodiscard]] uint64_t work() const { return work_; }

private:
    struct Node {
        Vector3 lo;
        Vector3 hi;
        uint32_t begin = 0; // range of points_
        uint32_t end = 0;
        uint32_t left = 0;  // children; 0 for a leaf (the root is never a child)
        uint32_t right = 0;
    };
    struct Ear;

    uint32_t build(uint32_t begin, uint32_t end);
    [[nodiscard]] bool search(const Ear& ear) const;
    [[nodiscard]] bool anyInsideByScan(const Vector3& t1, const Vector3& t2, const Vector3& t3) const;

    std::vector<Vector3> points_; // distinct finite positions of the face
    std::vector<Node> nodes_;
    double tolerance_ = 0.0;
    mutable uint64_t work_ = 0;
};

} // namespace objl
