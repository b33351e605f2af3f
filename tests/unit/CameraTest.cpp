/*
 * Unit tests of Camera through its public getters and setters. They cover the values kept from
 * construction and their defaults, that setProjection replaces only the matrix, and that a copy
 * shares no state with its source. They also check how screenToWorld maps window pixels back
 * through the projection and the camera's pose.
 */
#include "engine/Camera.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Compares each component on its own, so a failure names the coordinate that is off.
void expectVec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Camera, ConstructionKeepsSettingsAndDefaults) {
    // 800 by 800 gives aspect 1, so the expected matrix is glm::perspective with the same fov,
    // near and far planes.
    const Camera cam(60.0f, 800.0f, 800.0f, 0.1f, 80.0f);
    EXPECT_FLOAT_EQ(cam.getAspect(), 1.0f);
    EXPECT_EQ(cam.getClearColor(), glm::vec3(0.5f));
    EXPECT_FALSE(cam.getTransformIsView());
    EXPECT_EQ(cam.transform.getMatrix(), glm::mat4(1.0f));
    const glm::mat4 expected = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 80.0f);
    for (int c = 0; c < 4; ++c) {
        // Compared element by element with a tolerance, so rounding differences do not fail the
        // test.
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(cam.getProjection()[c][r], expected[c][r], 1e-6f);
    }

    const Camera wide(45.0f, 1280.0f, 720.0f, 0.5f, 100.0f, glm::vec3(1.0f, 0.4f, 0.9f));
    EXPECT_FLOAT_EQ(wide.getAspect(), 1280.0f / 720.0f);
    EXPECT_EQ(wide.getClearColor(), glm::vec3(1.0f, 0.4f, 0.9f));
}

TEST(Camera, SetProjectionLeavesTheSettings) {
    Camera cam(60.0f, 800.0f, 600.0f, 0.1f, 80.0f);
    const glm::mat4 ortho = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f);
    cam.setProjection(ortho);
    EXPECT_EQ(cam.getProjection(), ortho);
    EXPECT_FLOAT_EQ(cam.getFov(), 60.0f);
    EXPECT_FLOAT_EQ(cam.getAspect(), 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(cam.getNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(cam.getFarPlane(), 80.0f);
    EXPECT_FLOAT_EQ(cam.getWidth(), 800.0f);
    EXPECT_FLOAT_EQ(cam.getHeight(), 600.0f);
}

TEST(Camera, ScreenToWorldFromTheIdentityPose) {
    const Camera cam(60.0f, 800.0f, 800.0f, 0.1f, 80.0f);
    // Screen z 0 maps to the near plane and 1 to the far plane. The centre pixel (400, 400) of the
    // 800 square lies on the view axis, which from the identity pose points along -z.
    expectVec(cam.screenToWorld({400, 400, 0}), {0, 0, -0.1f});
    EXPECT_GT(cam.screenToWorld({400, 0, 0}).y, 0.0f);   // top edge: above the centre
    EXPECT_LT(cam.screenToWorld({0, 400, 0}).x, 0.0f);   // left edge: to the left
    EXPECT_LT(cam.screenToWorld({400, 800, 0}).y, 0.0f); // bottom edge: below
    // A far-plane point loses precision through the inverted depth, hence the wider 1e-2
    // tolerance.
    expectVec(cam.screenToWorld({400, 400, 1}), {0, 0, -80.0f}, 1e-2f);
    // The top edge of the near plane at 60 degrees.
    EXPECT_NEAR(cam.screenToWorld({400, 0, 0}).y, 0.1f * std::tan(glm::radians(30.0f)), 1e-5f);
}

TEST(Camera, ScreenToWorldFollowsThePose) {
    Camera cam(60.0f, 800.0f, 800.0f, 0.1f, 80.0f);
    // Rotating by -pi/2 about +y turns the -z view axis to +x. The centre of the near plane is
    // then 0.1 ahead of (10, 2, 0), at (10.1, 2, 0).
    cam.transform.setPosition({10, 2, 0});
    cam.transform.rotate(-glm::half_pi<float>(), glm::vec3(0, 1, 0)); // look along +x
    const glm::vec3 centre = cam.screenToWorld({400, 400, 0});
    expectVec(centre, {10.1f, 2, 0});
    // The pose is inverted even when the flag says the transform is a view.
    cam.setTransformIsView(true);
    expectVec(cam.screenToWorld({400, 400, 0}), centre);
}

TEST(Camera, CopiesAreIndependent) {
    Camera first(60.0f, 800.0f, 600.0f, 0.1f, 80.0f, glm::vec3(0.2f));
    first.transform.setPosition({1, 2, 3});
    first.setTransformIsView(true);
    // Each later change to the copy is checked against first, which must keep its own position,
    // clear colour and view flag.
    Camera copy(first);
    EXPECT_EQ(copy.transform.getMatrix(), first.transform.getMatrix());
    EXPECT_EQ(copy.getProjection(), first.getProjection());
    EXPECT_EQ(copy.getClearColor(), first.getClearColor());
    EXPECT_TRUE(copy.getTransformIsView());

    copy.transform.setPosition({9, 9, 9});
    copy.setClearColor(glm::vec3(1));
    copy.setTransformIsView(false);
    EXPECT_EQ(first.transform.getPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(first.getClearColor(), glm::vec3(0.2f));
    EXPECT_TRUE(first.getTransformIsView());
    EXPECT_EQ(first.getName(), "");
}

TEST(Camera, MyFunctionThrowsItsMessage) {
    Camera cam(60.0f, 800.0f, 600.0f, 0.1f, 80.0f);
    try {
        cam.myFunction();
        FAIL() << "no exception";
    } catch (const char* message) {
        EXPECT_STREQ(message, "myFunction is not implemented yet.");
    }
}

} // namespace
