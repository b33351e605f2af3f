#include "support/GlContext.h"

namespace {

using tavixtest::GlTest;

// Every test here draws into the shared context: without it none is run,
// and the run fails with the reason instead of calling into a window or
// entry points that do not exist.
class GlContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_NE(tavixtest::sharedGlWindow(), nullptr)
            << "no OpenGL 4.3 context: the X display could not be opened or gave none (is DISPLAY set? the gl "
               "tests run under Xvfb); no gl test is run";
    }
};

[[maybe_unused]] ::testing::Environment* const glContextEnvironment =
    ::testing::AddGlobalTestEnvironment(new GlContextEnvironment);

TEST_F(GlTest, ContextIsCoreDebug43WithLoadedEntryPoints) {
    GLint major = 0, minor = 0, profile = 0, flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_GE(major * 10 + minor, 43);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    EXPECT_NE(glCreateBuffers, nullptr);
    EXPECT_FALSE(glfwGetWindowAttrib(window(), GLFW_VISIBLE));
}

TEST_F(GlTest, SharedWindowSurvivesReleaseOfTheContext) {
    GLFWwindow* first = window();
    glfwMakeContextCurrent(nullptr);
    EXPECT_EQ(tavixtest::sharedGlWindow(), first);
    EXPECT_EQ(glfwGetCurrentContext(), first);
}

} // namespace
