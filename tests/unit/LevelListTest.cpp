/*
 * Checks SceneCreator::toWorld, which turns a z-up list entry into a y-up world box. Each entry
 * holds a position, an angle in degrees with an axis, and half extents. In the result, y and z
 * swap in the size. In the position, the old z becomes y and the negated old y becomes z. The
 * rotation axis has its y and z swapped with their signs kept, and the angle is negated.
 */
#include "game/levels/SceneCreator.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

// Two unit quaternions match when the absolute value of their dot product is within 1e-5 of 1,
// which accepts either sign.
void expectQuat(const glm::quat& actual, const glm::quat& expected)
{
    // q and -q are the same turn.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
        << "w " << actual.w << " x " << actual.x << " y " << actual.y << " z " << actual.z;
}

void expectVec(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << actual.x << ", " << actual.y << ", " << actual.z;
}

} // namespace

TEST(ZUpList, PositionAndSizeSwapTheUpAxis)
{
    // A wall of level 2: it ends up 10 high and 2 thick.
    const auto box = SceneCreator::toWorld({{-56, 0, -5}, {-90, 1, 0, 0}, {27, 5, 1}, true});
    expectVec(box.position, {-56, -5, 0});
    expectVec(box.halfExtents, {27, 1, 5});
    // The list's angle of -90 becomes +90 about x: the sign flips while the axis (1, 0, 0) stays
    // as it is.
    expectQuat(box.rotation, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));

    // A side wall: axis (0, 0, 1) in the list is the world's y axis.
    const auto side = SceneCreator::toWorld({{-57.7379f, -2.80813f, -5.2f}, {2.5f, 0, 0, 1}, {25, 0.8f, 2}, true});
    // The list's y of -2.80813 becomes world z 2.80813, and its z of -5.2 becomes world y. The
    // half extents (25, 0.8, 2) swap their last two values in the same way.
    expectVec(side.position, {-57.7379f, -5.2f, 2.80813f});
    expectVec(side.halfExtents, {25, 2, 0.8f});
    expectQuat(side.rotation, glm::angleAxis(glm::radians(-2.5f), glm::vec3(0, 1, 0)));
}

TEST(ZUpList, AxisIsPermutedWithoutSignChange)
{
    // Closing scene block 9: axis (0, 1, 1) becomes (0, 1, 1), block 8's (1, 1, 0) becomes (1, 0, 1).
    const auto b9 = SceneCreator::toWorld({{-194.2f, -2.48f, 0.84f}, {66, 0, 1, 1}, {1, 1, 1}, true});
    expectVec(b9.position, {-194.2f, 0.84f, 2.48f});
    expectQuat(b9.rotation, glm::angleAxis(glm::radians(-66.0f), glm::normalize(glm::vec3(0, 1, 1))));
    const auto b8 = SceneCreator::toWorld({{-191, -1.93f, 0.46f}, {11, 1, 1, 0}, {1, 1, 1}, true});
    expectQuat(b8.rotation, glm::angleAxis(glm::radians(-11.0f), glm::normalize(glm::vec3(1, 0, 1))));
}

TEST(ZUpList, ZeroAxisGivesNoTurn)
{
    // A zero axis cannot be normalised, so the result must be the identity quaternion rather than
    // NaN.
    const auto box = SceneCreator::toWorld({{-180, 0, 1.2f}, {0, 0, 0, 0}, {0.5f, 5, 0.2f}, true});
    EXPECT_FALSE(std::isnan(box.rotation.w));
    EXPECT_FLOAT_EQ(box.rotation.w, 1.0f);
    EXPECT_FLOAT_EQ(box.rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(box.rotation.y, 0.0f);
    EXPECT_FLOAT_EQ(box.rotation.z, 0.0f);
}
