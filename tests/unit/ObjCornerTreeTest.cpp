#include "engine/objl/CornerTree.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

using objl::Vector3;

std::vector<objl::Vertex> faceOf(const std::vector<Vector3>& corners)
{
    std::vector<objl::Vertex> face(corners.size());
    for (size_t k = 0; k < corners.size(); ++k)
        face[k].position = corners[k];
    return face;
}

// What the tree must answer: some corner that is none of the three lies in the triangle.
bool anyInsideByHand(const std::vector<Vector3>& corners, const Vector3& a, const Vector3& b, const Vector3& c)
{
    for (const Vector3& p : corners)
        if (p != a && p != b && p != c && objl::pointInTriangle(p, a, b, c))
            return true;
    return false;
}

// Whole coordinates keep the float test exact, so that corners on edges, on
// corners and just outside all come up, in a plane and in a block.
TEST(CornerTree, FindsWhatTestingEveryCornerFinds)
{
    std::mt19937 random(11);
    for (const int depth : {1, 3}) {
        for (const size_t count : {5u, 40u, 600u}) {
            std::vector<Vector3> corners(count);
            for (Vector3& p : corners)
                p = Vector3(float(random() % 12), float(random() % 12), float(random() % unsigned(depth)));
            const objl::CornerTree tree(faceOf(corners));
            int inside = 0;
            for (int t = 0; t < 400; ++t) {
                const Vector3& a = corners[random() % count];
                const Vector3& b = corners[random() % count];
                const Vector3 c = t % 2 ? corners[random() % count] : Vector3(float(random() % 14), 0.5f, 0);
                const bool expected = anyInsideByHand(corners, a, b, c);
                inside += expected;
                EXPECT_EQ(tree.anyInside(a, b, c), expected) << count << " corners, triangle " << t;
            }
            if (count > 5) {
                EXPECT_GT(inside, 0) << "no triangle held a corner: the cases test nothing";
            }
        }
    }
}

TEST(CornerTree, DegenerateAndOddTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 1e30f; // the triangle's normal is too long for floats
    const std::vector<Vector3> corners = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}, {nan, 1, 0},
                                          {big, 0, 0}, {0, big, 0}, {1e29f, 1e29f, 0}};
    const objl::CornerTree tree(faceOf(corners));
    const Vector3 o(0, 0, 0), x(4, 0, 0), y(0, 4, 0);
    EXPECT_TRUE(tree.anyInside(o, x, y));
    EXPECT_FALSE(tree.anyInside(o, x, Vector3(8, 0, 0))); // no normal: the test passes nothing
    EXPECT_FALSE(tree.anyInside(Vector3(nan, 0, 0), x, y));
    const Vector3 bx(big, 0, 0), by(0, big, 0);
    EXPECT_EQ(tree.anyInside(o, bx, by), anyInsideByHand(corners, o, bx, by));
    EXPECT_FALSE(objl::CornerTree(faceOf({})).anyInside(o, x, y));
    EXPECT_FALSE(objl::CornerTree(faceOf({o, o, o, o})).anyInside(o, x, y));
}

} // namespace
