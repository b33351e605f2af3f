#include "game/App.h"

#include "engine/Input.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "game/GameState.h"
#include "game/Object3D.h"
#include "game/SceneManager.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> passes;

void recordPass(const char* name)
{
    passes.emplace_back(name);
}

std::vector<unsigned char> readImage(GLuint texture, int width, int height)
{
    std::vector<unsigned char> px(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

// The whole game on a hidden window, frame by frame, recording the render
// passes each frame issues.
class AppRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.visibleWindow = false;
        app.clock = [this] { return now; };
        app.pollEvents = [this] {
            if (events)
                events();
            events = nullptr;
        };
        testing::internal::CaptureStdout();
        ASSERT_EQ(appStartup(app), 0);
        renderPassMarker = recordPass;
    }
    void TearDown() override
    {
        renderPassMarker = nullptr;
        if (app.window)
            appShutdown(app);
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << log;
        Input::reset();
        Time::setTimeScale(1.0f);
    }

    bool frame(int key = 0)
    {
        if (key)
            events = [key] { Input::keyCallback(nullptr, key, 0, GLFW_PRESS, 0); };
        now += 1.0 / 64.0;
        passes.clear();
        return appFrame(app);
    }

    App app;
    double now = 0.0;
    std::function<void()> events;
};

TEST_F(AppRender, FrameRunsEveryPassInOrderAndHandsTheWindowBack)
{
    Camera* camera = app.sceneManager->getScene()->getActiveCamera();
    ASSERT_TRUE(frame());
    const std::vector<std::string> expected = {"update", "directional shadow", "point shadow", "scene", "resolve", "bright", "bloom blur",
                                               "bloom combine", "end-screen blur", "hud", "to window"};
    EXPECT_EQ(passes, expected);

    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    EXPECT_EQ(fb, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(overrideShader, nullptr);
    EXPECT_EQ(app.sceneManager->getScene()->getActiveCamera(), camera);
}

TEST_F(AppRender, EachLevelsThresholdReachesTheBrightPass)
{
    const std::vector<glm::vec3> thresholds = {{10, -8, -8}, {10, -8, -8}, {-8, 10, -8},
                                               {10, -8, -8}, {10, -8, -8}, {-7, 10, -7}};
    for (size_t level = 0; level < thresholds.size(); ++level) {
        SCOPED_TRACE(level + 1);
        if (level > 0) {
            ASSERT_TRUE(frame(GLFW_KEY_RIGHT));
        }
        ASSERT_TRUE(frame());
        GLuint program = app.filter->getProgram();
        float sent[3] = {};
        glGetUniformfv(program, glGetUniformLocation(program, "threshold"), sent);
        EXPECT_FLOAT_EQ(sent[0], thresholds[level].x);
        EXPECT_FLOAT_EQ(sent[1], thresholds[level].y);
        EXPECT_FLOAT_EQ(sent[2], thresholds[level].z);
    }
}

TEST_F(AppRender, SpaceOnTheClosingScreenEndsWithoutRenderingThatFrame)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(frame(GLFW_KEY_RIGHT));
    ASSERT_TRUE(frame());
    ASSERT_EQ(app.sceneManager->getGameState(), GameState::GameFinished);
    ASSERT_FALSE(passes.empty());
    const std::vector<unsigned char> last = readImage(app.targets.ncb1, app.width, app.height);

    EXPECT_FALSE(frame(GLFW_KEY_SPACE));
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(app.txtInfo.empty());
    EXPECT_EQ(readImage(app.targets.ncb1, app.width, app.height), last);
}

} // namespace
