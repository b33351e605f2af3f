/*
 * Drives the whole game through its opening level, a game over and the closing screen, checking
 * the camera, game state, HUD lines, fade and time scale. The fixture replaces the app's clock
 * with the member `now` and its event poll with a one-shot `events` callback. Each `frame()` call
 * therefore advances exactly 1/60 s and delivers at most one key press, during that frame's poll.
 * Standard output is captured for the whole test and printed only if the test fails.
 */
#include "game/App.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/GameState.h"
#include "game/Player.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

namespace {

// The whole game in-process on a hidden window, driven frame by frame with a
// scripted clock and scripted key presses.
class AppLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.visibleWindow = false;
        // The game reads time only through this hook, so frame length is fully set by how far
        // `now` moves between calls.
        app.clock = [this] { return now; };
        app.pollEvents = [this] {
            if (events)
                events();
            // Cleared after running so a scripted key press reaches exactly one poll and is not
            // repeated on later frames.
            events = nullptr;
        };
        // Capture starts before start-up so its log is also held back and only shown for a failing
        // test.
        testing::internal::CaptureStdout();
        ASSERT_EQ(appStartup(app), 0);
    }
    void TearDown() override
    {
        // Shutdown runs only when a window exists.
        if (app.window)
            appShutdown(app);
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << log;
        // Input and Time are static state shared by every test in the program, so both are put
        // back to their defaults here.
        Input::reset();
        Time::setTimeScale(1.0f);
    }

    // One frame of 1/60 s; `key` is pressed during its event poll.
    bool frame(int key = 0)
    {
        if (key)
            events = [key] { Input::keyCallback(nullptr, key, 0, GLFW_PRESS, 0); };
        now += 1.0 / 60.0;
        return appFrame(app);
    }

    bool hasLine(const std::string& text) const
    {
        for (const TextInfo& line : app.txtInfo)
            if (line.text == text)
                return true;
        return false;
    }

    // Recovers the time scale from the fixed step, which is scale / 60: a scale of 1.75 gives a
    // step of 1.75/60, and 1.75/60 * 60 = 1.75.
    static float timeScale() { return Time::getFixedDeltaTime() * 60.0f; }

    App app;
    // Any start value works, because only the differences between successive clock readings
    // matter.
    double now = 100.0;
    std::function<void()> events;
};

} // namespace

TEST_F(AppLevels, StartsOnLevelOneWithTheCameraBehindTheBall)
{
    ASSERT_TRUE(frame());
    EXPECT_EQ(app.sceneManager->getGameStateRecord().getLevel(), 1);
    EXPECT_EQ(app.sceneManager->getGameState(), GameState::Playing);
    EXPECT_EQ(app.sceneManager->getScene()->getActiveCamera(), app.mainCam.get());
    const glm::vec3 ball = app.sceneManager->getPlayer()->transform.getPosition();
    // The camera sits 6 units behind the ball along x and 1 unit above it.
    EXPECT_EQ(app.mainCam->transform.getPosition(), ball + glm::vec3(-6, 1, 0));
    // The camera looks down the course (+x).
    const glm::vec3 forward = -glm::vec3(app.mainCam->transform.getMatrix()[2]);
    // The third column of the camera matrix is its local z axis, and its negation is the viewing
    // direction, so an x of 1 means straight down the course.
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(timeScale(), 1.75f);
}

TEST_F(AppLevels, GameOverScreenRestartsOnSpace)
{
    ASSERT_TRUE(frame());
    // Moves the ball far below the course so the next frame sees it as lost and switches to game
    // over.
    app.sceneManager->getPlayer()->getActor()->setGlobalPose(phys::Pose({-190, -5, 0}));
    ASSERT_TRUE(frame());
    EXPECT_EQ(app.sceneManager->getGameState(), GameState::GameOver);
    EXPECT_TRUE(hasLine("Game Over"));
    EXPECT_TRUE(hasLine("Press SPACE to restart. "));
    // After a single game-over frame the fade has just begun and time runs in slow motion.
    EXPECT_FLOAT_EQ(app.fade, 0.005f);
    EXPECT_FLOAT_EQ(timeScale(), 0.035f);

    // Restarting clears the fade, restores the normal time scale and puts the ball back at its
    // spawn point (-200, 5, 0).
    ASSERT_TRUE(frame(GLFW_KEY_SPACE));
    EXPECT_EQ(app.fade, 0.0f);
    EXPECT_FLOAT_EQ(timeScale(), 1.75f);
    EXPECT_EQ(app.sceneManager->getGameState(), GameState::Playing);
    EXPECT_EQ(app.sceneManager->getPlayer()->getActor()->getPose().p, glm::vec3(-200, 5, 0));
}

TEST_F(AppLevels, F4FreezesTimeAndSpaceOnTheClosingScreenEndsTheGame)
{
    // F4 switches to debug mode with its free camera and stops time completely.
    ASSERT_TRUE(frame(GLFW_KEY_F4));
    EXPECT_TRUE(app.frameLogic.debugMode);
    EXPECT_EQ(app.sceneManager->getScene()->getActiveCamera(), app.frameLogic.debugCamera.get());
    EXPECT_EQ(timeScale(), 0.0f);

    // Level changes keep the free camera.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(frame(GLFW_KEY_RIGHT));
    // A level key acts on the frame after the poll that delivered it, so this extra frame applies
    // the fifth press, taking the game from level 1 to level 6, the closing scene.
    ASSERT_TRUE(frame());
    EXPECT_EQ(app.sceneManager->getGameStateRecord().getLevel(), 6);
    EXPECT_EQ(app.sceneManager->getScene()->getActiveCamera(), app.frameLogic.debugCamera.get());
    EXPECT_EQ(app.sceneManager->getGameState(), GameState::GameFinished);
    EXPECT_TRUE(hasLine("Congratulations you finished the game!"));
    EXPECT_FLOAT_EQ(timeScale(), 0.035f);

    // Space on the closing screen ends the game, which appFrame reports by returning false.
    EXPECT_FALSE(frame(GLFW_KEY_SPACE));
}
