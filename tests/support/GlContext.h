#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace tavixtest {

// A hidden window with an OpenGL 4.3 core debug context (4 samples), made once
// per process and kept until it ends. Each call makes the context current
// again (a test may have released it) and returns the window; GLEW is
// initialised. Fails the calling test when no context can be made.
GLFWwindow* sharedGlWindow();

// Makes the shared context current for one scope and leaves the GL state the
// way the next test expects it: no program bound, no errors pending.
class GlContext {
public:
    GlContext();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    [[nodiscard]] GLFWwindow* window() const { return window_; }
    [[nodiscard]] bool valid() const { return window_ != nullptr; }

private:
    GLFWwindow* window_;
};

// Fixture for tests that need a current context. Skips nothing: a missing
// display is a failure, since the gl tests always run under Xvfb.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.valid()) << "no OpenGL 4.3 context (is DISPLAY set?)"; }
    [[nodiscard]] GLFWwindow* window() const { return context.window(); }

    GlContext context;
};

} // namespace tavixtest
