/*
 * Checks how Transform builds its matrix: scale first, then rotation, then translation, with Euler
 * angles applied about x, then y, then z. It also checks the in-place edits (set, setPosition,
 * translate, rotate and lookAt) by pushing points through the resulting matrix.
 */
#include "engine/Transform.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace {

constexpr float kHalfPi = glm::half_pi<float>();

void expectVec(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A w of 1 lets the matrix's translation column take part, so the input is moved as a point, not
// as a direction.
glm::vec3 apply(const Transform& t, glm::vec3 p) {
    return glm::vec3(t.getMatrix() * glm::vec4(p, 1.0f));
}

TEST(Transform, ConstructorsAndPosition) {
    EXPECT_EQ(Transform().getMatrix(), glm::mat4(1.0f));
    const Transform moved(glm::vec3(1, 2, 3));
    expectVec(moved.getPosition(), {1, 2, 3});
    expectVec(apply(moved, {1, 0, 0}), {2, 2, 3});
}

TEST(Transform, ComposesScaleThenRotationThenTranslation) {
    const Transform t(glm::vec3(1, 2, 3), glm::vec3(0, kHalfPi, 0), glm::vec3(2, 2, 2));
    // Traced: scaling gives (2,0,0), the quarter turn about y takes that to (0,0,-2), and adding
    // (1,2,3) gives (1,2,1).
    expectVec(apply(t, {1, 0, 0}), {1, 2, 1});
    expectVec(t.getPosition(), {1, 2, 3});
}

TEST(Transform, EulerAnglesTurnAboutXThenYThenZ) {
    // x first: (0,1,0) -> (0,0,1); then y: (0,0,1) -> (1,0,0); then z: (1,0,0) -> (0,1,0).
    const Transform t(glm::vec3(0), glm::vec3(kHalfPi, kHalfPi, kHalfPi), glm::vec3(1));
    expectVec(apply(t, {0, 1, 0}), {0, 1, 0});
    const Transform onlyXY(glm::vec3(0), glm::vec3(kHalfPi, kHalfPi, 0), glm::vec3(1));
    expectVec(apply(onlyXY, {0, 1, 0}), {1, 0, 0});
}

TEST(Transform, SetRecomposesFromIdentity) {
    Transform t(glm::vec3(5, 5, 5), glm::vec3(1, 2, 3), glm::vec3(4));
    t.set(glm::vec3(1, 2, 3), glm::vec3(0, kHalfPi, 0), glm::vec3(2));
    // Exact equality with a freshly built Transform shows that no earlier position, angle or scale
    // survives set.
    EXPECT_EQ(t.getMatrix(), Transform(glm::vec3(1, 2, 3), glm::vec3(0, kHalfPi, 0), glm::vec3(2)).getMatrix());
}

TEST(Transform, SetPositionChangesColumnThreeOnly) {
    Transform t(glm::vec3(1, 2, 3), glm::vec3(0.3f, 0.5f, 0.7f), glm::vec3(2, 3, 4));
    const glm::mat4 before = t.getMatrix();
    t.setPosition({-4, 5, 6});
    const glm::mat4 after = t.getMatrix();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(after[c], before[c]);
    EXPECT_EQ(after[3], glm::vec4(-4, 5, 6, 1));
    expectVec(t.getPosition(), {-4, 5, 6});
}

TEST(Transform, TranslateAndRotateUseTheNodesOwnAxes) {
    Transform t;
    t.rotate(kHalfPi, glm::vec3(0, 1, 0));
    t.translate({0, 0, 1});
    // The quarter turn about y points the local +z along world +x, so a local step of (0,0,1)
    // lands at (1,0,0).
    expectVec(t.getPosition(), {1, 0, 0});

    Transform scaled(glm::vec3(1, 1, 1), glm::vec3(0), glm::vec3(2));
    scaled.translate({1, 0, 0});
    // The step is scaled with the node: (1,0,0) times 2, plus the position (1,1,1), gives (3,1,1).
    expectVec(scaled.getPosition(), {3, 1, 1});

    Transform euler;
    euler.rotate(glm::vec3(0, kHalfPi, 0));
    expectVec(apply(euler, {1, 0, 0}), {0, 0, -1});
}

TEST(Transform, LookAtBuildsAViewMatrix) {
    Transform t(glm::vec3(0, 0, 5));
    t.lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 2, 0));
    // The target lies straight ahead (-z in view space) at distance 5.
    expectVec(apply(t, {0, 0, 0}), {0, 0, -5});
    // The up vector (0,2,0) does not need to be unit length here, and a point above the target
    // stays above it in view space.
    expectVec(apply(t, {0, 1, 0}), {0, 1, -5});

    Transform eye(glm::vec3(3, 0, 0));
    eye.lookAt(Transform(glm::vec3(0, 0, 0)), glm::vec3(0, 1, 0));
    expectVec(apply(eye, {0, 0, 0}), {0, 0, -3});
}

} // namespace
