/*
 * Tests the engine's helpers: the text of OpenGL debug messages and the callback that prints,
 * drops and limits them, then lerp, a view matrix checked against glm, orbit points,
 * local-to-world directions, truncation and two steering functions. Printed output is read back
 * through gtest's stdout capture, and each capture must be paired with a GetCapturedStdout call.
 */
#include "engine/Utils.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Compares each component on its own within an absolute tolerance and names the index that fails.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-5f) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], eps) << "component " << i;
    }
}

TEST(DebugOutput, FormatsEveryKnownText) {
    struct Case {
        GLenum source, type, severity;
        const char* texts;
    };
    // Each row pairs enum values with the labels they must print. A source no case names, the
    // marker and push-group types, and the notification severity all print Unknown.
    const Case cases[] = {
        {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, "Source = API, Type = Error, Severity = High"},
        {GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DEBUG_SEVERITY_MEDIUM,
         "Source = Window System, Type = Deprecated Behavior, Severity = Medium"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_SEVERITY_LOW,
         "Source = Shader Compiler, Type = Undefined Behavior, Severity = Low"},
        {GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_TYPE_PORTABILITY, GL_DEBUG_SEVERITY_NOTIFICATION,
         "Source = Third Party, Type = Portability, Severity = Unknown"},
        {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_PERFORMANCE, GL_DEBUG_SEVERITY_HIGH,
         "Source = Application, Type = Performance, Severity = High"},
        {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_HIGH,
         "Source = Other, Type = Other, Severity = High"},
        {0x1234, GL_DEBUG_TYPE_MARKER, 0, "Source = Unknown, Type = Unknown, Severity = Unknown"},
        {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_SEVERITY_LOW,
         "Source = API, Type = Unknown, Severity = Low"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDebugOutput(c.source, c.type, 7, c.severity, "msg"),
                  std::string("OpenGL Error: msg [") + c.texts + ", ID = 7]");
    }
    // The ID is printed as an unsigned decimal, so the largest 32-bit value comes out whole, not
    // negative.
    EXPECT_EQ(formatDebugOutput(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 4294967295u, GL_DEBUG_SEVERITY_HIGH, "x"),
              "OpenGL Error: x [Source = API, Type = Error, Severity = High, ID = 4294967295]");
}

// A shader's bytes that the driver repeats in a message reach the console
// escaped: they can neither recolour nor retitle the terminal.
TEST(DebugOutput, ControlBytesInTheMessageAreEscaped) {
    // Each control byte becomes a backslash, an x and two lowercase hex digits, while the
    // printable text around it passes through unchanged.
    EXPECT_EQ(formatDebugOutput(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_ERROR, 1, GL_DEBUG_SEVERITY_HIGH,
                                "#error \x1b]0;x\x07\x1b[31m"),
              "OpenGL Error: #error \\x1b]0;x\\x07\\x1b[31m [Source = Shader Compiler, Type = Error, Severity = High, "
              "ID = 1]");
}

TEST(DebugOutput, CallbackPrintsOneLineAndDropsTheThreeKnownIds) {
    CaptureStdout();
    // Notification severity prints as Unknown but is not filtered out; the three IDs below are
    // dropped even though they are high-severity errors.
    debugCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131169, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                  "buffer info", nullptr);
    for (GLuint id : {1282u, 131185u, 131218u}) {
        debugCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, id, GL_DEBUG_SEVERITY_HIGH, -1, "dropped", nullptr);
    }
    EXPECT_EQ(GetCapturedStdout(),
              "OpenGL Error: buffer info [Source = API, Type = Other, Severity = Unknown, ID = 131169]\n");
}

// A broken program reports the same error in every frame: the log shows it
// ten times and says so, and other messages still get through.
TEST(DebugOutput, AMessageRepeatedEveryFrameIsShownTenTimes) {
    const std::string line =
        "OpenGL Error: program 4 not linked [Source = API, Type = Error, Severity = High, ID = 3]\n";
    CaptureStdout();
    for (int frame = 0; frame < 50; ++frame) {
        debugCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 3, GL_DEBUG_SEVERITY_HIGH, -1, "program 4 not linked",
                      nullptr);
    }
    // This call matches the repeated one in source, type, severity and ID and differs only in its
    // text, yet it is printed, so repeats are not told apart by ID alone. The forty calls past the
    // tenth print nothing but the single notice.
    debugCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 3, GL_DEBUG_SEVERITY_HIGH, -1, "program 5 not linked",
                  nullptr);
    std::string expected;
    for (int shown = 0; shown < 10; ++shown) {
        expected += line;
    }
    expected += "OpenGL Error: the line above came 10 times; further repeats are not shown\n";
    expected += "OpenGL Error: program 5 not linked [Source = API, Type = Error, Severity = High, ID = 3]\n";
    EXPECT_EQ(GetCapturedStdout(), expected);
}

// The results fit a + (b - a) * t for any t; for example, t = 2 gives 1 + 2 * 2 = 5.
TEST(Lerp, DoesNotClamp) {
    EXPECT_FLOAT_EQ(lerp(1.0f, 3.0f, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(lerp(1.0f, 3.0f, 2.0f), 5.0f);   // 2b - a
    EXPECT_FLOAT_EQ(lerp(1.0f, 3.0f, -1.0f), -1.0f); // 2a - b
    expectNear(lerp(glm::vec3(0, 2, 4), glm::vec3(2, 2, 0), 0.25f), {0.5f, 2.0f, 3.0f});
    const glm::vec4 v = lerp(glm::vec4(0), glm::vec4(1, 2, 3, 4), 2.0f);
    EXPECT_EQ(v, glm::vec4(2, 4, 6, 8));
}

TEST(LookAt, MatchesTheRightHandedViewMatrix) {
    const glm::vec3 eyes[] = {{0, 0, 5}, {3, 4, -2}, {-10, 2, 7}};
    for (const glm::vec3& eye : eyes) {
        // Our call gets up (0,2,0) while glm's gets (0,1,0), so the match shows that the up
        // vector's length does not matter.
        const glm::mat4 ours = lookAt(eye, glm::vec3(1, 0.5f, 0), glm::vec3(0, 2, 0));
        const glm::mat4 reference = glm::lookAtRH(eye, glm::vec3(1, 0.5f, 0), glm::vec3(0, 1, 0));
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(ours[c][r], reference[c][r], 1e-5f);
            }
        }
    }
}

// The first angle turns from +x towards +z and the second lifts towards +y. A second angle of half
// pi reaches the pole (0,r,0) whatever the first angle is.
TEST(OrbitPosition, PointsOnTheSphere) {
    expectNear(orbitPosition(0.0f, 0.0f, 2.0f), {2, 0, 0});
    expectNear(orbitPosition(1.3f, glm::half_pi<float>(), 3.0f), {0, 3, 0});
    expectNear(orbitPosition(glm::half_pi<float>(), 0.0f, 1.0f), {0, 0, 1});
    EXPECT_NEAR(glm::length(orbitPosition(0.7f, -0.4f, 5.0f)), 5.0f, 1e-5f);
}

TEST(LocalToWorldDirection, IdentityMapsXToZAndPrintsBothVectors) {
    CaptureStdout();
    const glm::vec3 res = localToWorldDirection(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    const glm::vec3 zero = localToWorldDirection(glm::mat4(1.0f), glm::vec3(0.0f));
    // Each call prints its input and its result as glm vectors, each followed by a space, and then
    // a newline.
    EXPECT_EQ(GetCapturedStdout(),
              "vec3(1.000000, 2.000000, 3.000000) vec3(2.000000, -3.000000, 1.000000) \n"
              "vec3(0.000000, 0.000000, 0.000000) vec3(0.000000, 0.000000, 0.000000) \n");
    expectNear(res, {2, -3, 1});
    expectNear(zero, glm::vec3(0.0f));
}

TEST(LocalToWorldDirection, IgnoresScaleAndFollowsRotation) {
    // The input's x runs along the matrix's own z axis, whatever its scale.
    const glm::mat4 m = glm::scale(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 1, 0)),
                                   glm::vec3(3.0f));
    CaptureStdout();
    const glm::vec3 res = localToWorldDirection(m, glm::vec3(1, 0, 0));
    GetCapturedStdout();
    // m's third column is the rotated z axis scaled by 3, and dividing by 3 gives the unit axis
    // the result must match.
    expectNear(res, glm::vec3(m[2]) / 3.0f);
}

TEST(Truncate, ShortensOnlyLongVectors) {
    const glm::vec3 shortVector(0.3f, 0.4f, 0.0f); // length 0.5
    EXPECT_EQ(truncate(shortVector, 1.0f), shortVector);
    EXPECT_EQ(truncate(glm::vec3(0.0f), 1.0f), glm::vec3(0.0f));
    const glm::vec3 longVector(3.0f, 4.0f, 0.0f); // length 5
    // A length-5 vector with limit 1 comes out at 5 / 5.005, about 0.999, just under the limit
    // rather than exactly on it.
    EXPECT_NEAR(glm::length(truncate(longVector, 1.0f)), 5.0f / 5.005f, 1e-6f);
    // A vector exactly at the limit comes out slightly shorter.
    EXPECT_LT(glm::length(truncate(glm::vec3(1, 0, 0), 1.0f)), 1.0f);
}

TEST(Steering, SeekLimitsForceAndSpeed) {
    // Starting from rest, the result is held to the fourth argument, 0.5, and points at the
    // target.
    const glm::vec3 v = seek(glm::vec3(0), glm::vec3(0), glm::vec3(10, 0, 0), 0.5f, 2.0f);
    expectNear(v, {0.5f, 0, 0});
    // With a fourth argument too large to limit anything, the sideways velocity (0,3,0) is
    // cancelled, and the result is full speed 2 straight at the target.
    const glm::vec3 fast = seek(glm::vec3(0), glm::vec3(0, 3, 0), glm::vec3(10, 0, 0), 100.0f, 2.0f);
    expectNear(fast, {2, 0, 0});
}

TEST(Steering, ArriveStopsAtTheTargetAndSlowsNearIt) {
    // At the target the result is exactly zero, even though the velocity (5,5,5) is not.
    EXPECT_EQ(arrive(glm::vec3(1, 2, 3), glm::vec3(5, 5, 5), glm::vec3(1, 2, 3), 1.0f, 1.0f, 2.0f), glm::vec3(0.0f));
    const glm::vec3 near = arrive(glm::vec3(0), glm::vec3(0), glm::vec3(1, 0, 0), 10.0f, 4.0f, 4.0f);
    const glm::vec3 far = arrive(glm::vec3(0), glm::vec3(0), glm::vec3(100, 0, 0), 10.0f, 4.0f, 4.0f);
    EXPECT_LT(near.x, far.x);
    EXPECT_NEAR(near.x, 0.25f, 1e-6f); // a quarter of the slowing radius away
}

} // namespace
