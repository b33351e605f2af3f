/*
 * Checks the game's start-up, frame loop and shutdown in-process on a hidden window. The checks
 * cover the shader programs it builds, the GL state it leaves, how frame time follows the scripted
 * clock, when level keys take effect, and presentation. `glfwSwapBuffers` is defined in this file
 * and counts each present before calling on to GLFW's own version. The fixture keeps start-up's
 * output in `startupOutput`. A separate test without the fixture shows that the app's programs
 * leave the shader registry when the app is destroyed.
 */
#include "game/App.h"

#include "engine/Input.h"
#include "engine/Shader.h"
#include "engine/Time.h"

#include "support/GlContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

// The window's presents, counted on their way to GLFW: this definition comes
// before the library's in the test program, and calls it in turn.
namespace {
int presents = 0;
} // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    using Swap = void (*)(GLFWwindow*);
    // RTLD_NEXT finds the next definition after this one, which is GLFW's. The static lookup
    // happens once, on the first swap.
    static const auto glfwOwn = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    ++presents;
    glfwOwn(window);
}

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Runs the game's start-up in-process on a hidden window, with a scripted
// clock and scripted window events.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.visibleWindow = false;
        app.clock = [this] { return now; };
        app.pollEvents = [this] {
            if (events) {
                events();
            }
            events = nullptr;
        };
        CaptureStdout();
        const int result = appStartup(app);
        // Kept for the first test's log check and printed with the message if start-up fails.
        startupOutput = GetCapturedStdout();
        ASSERT_EQ(result, 0) << startupOutput;
    }

    void TearDown() override {
        if (app.window != nullptr) {
            appShutdown(app);
        }
        Input::reset();
        Time::setTimeScale(1.0f);
    }

    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    App app;
    double now = 100.0;
    std::function<void()> events;
    std::string startupOutput;
};

TEST_F(AppTest, StartupBuildsTheNineProgramsInOrderWithTheirUniforms) {
    // rfind from position 0 only matches at the start, so this checks that the log begins with
    // that line.
    EXPECT_EQ(startupOutput.rfind("Set shaders \n", 0), 0u);
    const std::vector<Shader*>& registry = Shader::getRegistry();
    ASSERT_GE(registry.size(), 9u);
    const Shader* expected[] = {app.phong.get(),  app.phongInstancing.get(), app.screen.get(),
                                app.blur.get(),   app.shadow_simple.get(),   app.shadow_cube.get(),
                                app.freetype.get(), app.filter.get(),        app.bloom.get()};
    // The app's nine programs are the last nine registry entries, in the order they were built.
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), registry.end() - 9));

    for (const Shader* shader : expected) {
        for (const char* shared : {"model", "viewProj", "viewPos"}) {
            EXPECT_TRUE(shader->hasUniform(shared)) << shared;
        }
    }
    for (const char* name : {"material.normalTxt", "lightVP[1]", "shadowCube", "farPlane"}) {
        EXPECT_TRUE(app.phong->hasUniform(name)) << name;
    }
    EXPECT_TRUE(app.phongInstancing->hasUniform("material.specularTxt"));
    EXPECT_TRUE(app.shadow_cube->hasUniform("shadowMatrices[5]"));
    EXPECT_TRUE(app.blur->hasUniform("amount"));
    EXPECT_TRUE(app.bloom->hasUniform("bloomBlur"));
    EXPECT_TRUE(app.freetype->hasUniform("projection"));
    EXPECT_TRUE(app.filter->hasUniform("threshold"));
    // The screen program has no "amount" uniform.
    EXPECT_FALSE(app.screen->hasUniform("amount"));

    GLint text = -1;
    glGetUniformiv(app.screen->getProgram(), app.screen->getUniformLocation("text"), &text);
    // The screen program's "text" sampler was set to texture unit 0.
    EXPECT_EQ(text, 0);
}

TEST_F(AppTest, StartupLeavesTheRunLongGlState) {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 1.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.4f);
    EXPECT_FLOAT_EQ(clear[2], 0.9f);
    EXPECT_FLOAT_EQ(Time::getFixedDeltaTime(), 1.75f / 60.0f);

    int width = 0, height = 0;
    glfwGetWindowSize(app.window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 800);

    // The debug callback is the game's: an application message comes out as a line.
    CaptureStdout();
    // The debug output is synchronous, so the game's callback has printed this message before the
    // capture is read below.
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 77, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                         "hello");
    EXPECT_EQ(GetCapturedStdout(),
              "OpenGL Error: hello [Source = Application, Type = Unknown, Severity = Unknown, ID = 77]\n");
}

TEST_F(AppTest, FramesReadTheClockAndEndWhenTheWindowCloses) {
    // Frames of game length: a long first frame would let the ball drop off
    // the back of the first slab before its first push.
    now = 100.0 + 1.0 / 64.0;
    ASSERT_TRUE(appFrame(app));
    // Delta is real time times scale: 1/64 s * 1.75 gives 1.75/64.
    EXPECT_FLOAT_EQ(Time::getDeltaTime(), 1.75f / 64.0f);
    now += 1.0 / 128.0;
    ASSERT_TRUE(appFrame(app));
    EXPECT_FLOAT_EQ(Time::getDeltaTime(), 1.75f / 128.0f);
    // Every frame ends with no program bound.
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);

    // Once the window is flagged to close, appFrame returns false.
    glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    EXPECT_FALSE(appFrame(app));
}

// Once a frame: after a swap the back buffer holds nothing anybody drew, and
// with vsync every swap waits for a refresh of its own.
TEST_F(AppTest, EachFrameIsPresentedOnce) {
    // Each 1/60 s frame runs exactly one fixed step and presents exactly once.
    presents = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        now += 1.0 / 60.0;
        ASSERT_TRUE(appFrame(app));
        EXPECT_EQ(presents, frame);
        EXPECT_EQ(Time::getStepsThisFrame(), 1) << "frame " << frame;
    }
    // With `renderFrame` off, a frame still runs and returns true but does not swap.
    app.renderFrame = false;
    now += 1.0 / 60.0;
    ASSERT_TRUE(appFrame(app));
    EXPECT_EQ(presents, 30) << "a frame that is not drawn is not presented";
}

TEST_F(AppTest, LevelKeysActOnTheFrameAfterTheirPoll) {
    // Freezes time and sets a fade by hand, so the level change can be seen undoing both.
    Time::setTimeScale(0.0f);
    app.fade = 0.5f;
    events = [] { Input::keyCallback(nullptr, GLFW_KEY_RIGHT, 0, GLFW_PRESS, 0); };
    ASSERT_TRUE(appFrame(app));
    // The press arrived during this frame's poll: nothing happened yet.
    EXPECT_EQ(Time::getFixedDeltaTime(), 0.0f);
    EXPECT_EQ(app.fade, 0.5f);

    // The press takes effect on this frame: the time scale goes back to 1.75 and the fade to 0.
    ASSERT_TRUE(appFrame(app));
    EXPECT_FLOAT_EQ(Time::getFixedDeltaTime(), 1.75f / 60.0f);
    EXPECT_EQ(app.fade, 0.0f);

    Time::setTimeScale(0.0f);
    app.fade = 0.25f;
    // LEFT behaves the same way: no effect on its own poll frame, and a full reset on the next.
    events = [] { Input::keyCallback(nullptr, GLFW_KEY_LEFT, 0, GLFW_PRESS, 0); };
    ASSERT_TRUE(appFrame(app));
    ASSERT_TRUE(appFrame(app));
    EXPECT_EQ(app.fade, 0.0f);
    EXPECT_FLOAT_EQ(Time::getFixedDeltaTime(), 1.75f / 60.0f);
}

TEST_F(AppTest, ShutdownReleasesTheFrameworkAndTheWindow) {
    appShutdown(app);
    EXPECT_EQ(app.window, nullptr);
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
}

// Builds its own app without the fixture, so the registry can be counted before it exists and
// after it is gone.
TEST(AppPrograms, LeaveTheRegistryWithTheApp) {
    const std::size_t before = Shader::getRegistry().size();
    {
        App app;
        app.visibleWindow = false;
        CaptureStdout();
        ASSERT_EQ(appStartup(app), 0);
        GetCapturedStdout();
        EXPECT_EQ(Shader::getRegistry().size(), before + 9);
        appShutdown(app);
    }
    EXPECT_EQ(Shader::getRegistry().size(), before);
    // Done here because this test has no fixture TearDown.
    Input::reset();
}

} // namespace
