/*
 * Tests drive the per-frame game logic against a real SceneManager that starts on level 1. Input
 * comes through Input's GLFW callbacks, holds and cursor override, and frame length comes through
 * Time. The fixture resets Input, sets the playing time scale and a 1/60 s frame, captures stdout,
 * turns the main camera, builds the manager and gives the FrameLogicState its debug camera. Each
 * test calls the steps in frame order: readFrame yields a FrameView that placeCamera and
 * switchFreeCamera consume, while pickObject and runEndScreen append TextInfo entries to txt. The
 * time scale is read back through Time's fixed delta.
 */
#include "support/GlContext.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/FrameLogic.h"
#include "game/GameState.h"
#include "game/Player.h"
#include "game/SceneManager.h"
#include "game/SwipeObstacle.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends a key-down event through Input's GLFW key callback with a null window, the same path a
// real key takes.
void press(int key) { Input::keyCallback(nullptr, key, 0, GLFW_PRESS, 0); }

class FrameLogicTest : public tavixtest::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Input holds static state, so presses and holds from an earlier test would otherwise
        // still count here.
        Input::reset();
        // Tests expect timeScale() to read kPlayingTimeScale until an end screen or the free
        // camera changes it.
        Time::setTimeScale(kPlayingTimeScale);
        frameTime(1.0 / 60.0);
        // The capture stays open until TearDown, which prints it only when a check failed.
        testing::internal::CaptureStdout();
        // The main camera is turned -90 degrees about +y before the manager takes it; the free
        // camera test later expects the debug camera to copy this matrix.
        mainCam.transform.rotate(glm::radians(-90.0f), glm::vec3(0, 1, 0));
        // The manager takes the main camera and builds level 1.
        manager = std::make_unique<SceneManager>(nullptr, nullptr, &mainCam);
        // Same projection as the main camera; switchFreeCamera later copies the main camera's
        // transform into it.
        s.debugCamera = std::make_unique<Camera>(60.0f, 800.0f, 600.0f, 0.1f, 80.0f);
    }
    void TearDown() override
    {
        // The manager is destroyed while stdout is still captured, so its teardown output goes to
        // the same log.
        manager.reset();
        // The game's log is kept out of the way unless a check failed.
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << log;
        Input::reset();
        // Scale 1 is restored so later suites do not inherit the playing or end-screen scale.
        Time::setTimeScale(1.0f);
    }

    // Recovers the scale from the fixed delta, taken as scale/60: a fixed delta of 0 reads as 0,
    // as when the free camera freezes time.
    static float timeScale() { return Time::getFixedDeltaTime() * 60.0f; }
    // The next frame lasts this many real seconds.
    static void frameTime(double seconds)
    {
        // With the clock started at 0, one update at `seconds` makes the frame's delta exactly
        // that long.
        Time::init(0.0);
        Time::update(seconds);
    }

    // Placed at (1, 0.4, 0.9) so the follow-camera test can see placeCamera move it.
    Camera mainCam{60.0f, 800.0f, 600.0f, 0.1f, 80.0f, glm::vec3(1.0f, 0.4f, 0.9f)};
    std::unique_ptr<SceneManager> manager;
    FrameLogicState s;
    // With a height of 600, a label's y is 600 minus the cursor's y, and the end screens centre
    // their title at y 300.
    FrameSettings settings{800.0f, 600.0f, 80.0f};
    // Each frame step appends the text it wants drawn; tests clear it between the calls they
    // check.
    std::vector<TextInfo> txt;
};

} // namespace

TEST_F(FrameLogicTest, FollowCameraSitsBehindTheBall)
{
    const FrameView view = readFrame(*manager);
    ASSERT_EQ(view.activeCamera, &mainCam);
    placeCamera(s, view, txt);
    EXPECT_EQ(s.ballPosGLM, view.ball->transform.getPosition());
    // The follow camera stands 6 units behind the ball along -x and 1 unit above it.
    EXPECT_EQ(s.camPos, s.ballPosGLM + glm::vec3(-6, 1, 0));
    EXPECT_EQ(mainCam.transform.getPosition(), s.camPos);
    EXPECT_TRUE(txt.empty());
}

TEST_F(FrameLogicTest, HoverLabelStandsAtTheCursorCountedFromTheBottom)
{
    // Straight down onto level 1's first gate, which stands at (135, 2.5, 0) until its first update.
    s.camPos = {135, 10, 0};
    // The pick ray runs from camPos through mousePos, so this point one unit below the camera aims
    // it straight down.
    s.mousePos = {135, 9, 0};
    // The override sets the cursor's screen position, and Input::update makes it the position that
    // pickObject reads.
    Input::setCursorOverride({100.0f, 150.0f});
    Input::update();
    pickObject(s, *manager->getScene(), settings, txt);
    ASSERT_EQ(txt.size(), 1u);
    EXPECT_EQ(txt[0].text, "Swipen");
    EXPECT_FLOAT_EQ(txt[0].x, 100.0f);
    // 600 - 150 = 450: the cursor's y is measured from the top and the label's from the bottom.
    EXPECT_FLOAT_EQ(txt[0].y, 450.0f);
    EXPECT_FLOAT_EQ(txt[0].scale, 0.5f);

    // A click goes to the object alone: no label.
    txt.clear();
    // Mouse button 0 pressed on the same hover: pickObject then passes the click to the object and
    // adds no label.
    Input::mouseButtonCallback(nullptr, 0, GLFW_PRESS, 0);
    pickObject(s, *manager->getScene(), settings, txt);
    EXPECT_TRUE(txt.empty());
    // Both gates stand there until their first update; one of them got the click.
    auto* first = dynamic_cast<SwipeObstacle*>(manager->getScene()->children[4]);
    auto* second = dynamic_cast<SwipeObstacle*>(manager->getScene()->children[5]);
    ASSERT_TRUE(first && second);
    const glm::vec3 clicked(100, 150, 0);
    // Comparing the two booleans with != is an exclusive or, so exactly one gate must have
    // recorded the click's screen point.
    EXPECT_TRUE((first->getSwipeStart() == clicked) != (second->getSwipeStart() == clicked));

    // A ray into the sky hits nothing.
    Input::update();
    // A point above the camera aims the ray upward, where level 1 has nothing to hit.
    s.mousePos = {135, 11, 0};
    pickObject(s, *manager->getScene(), settings, txt);
    EXPECT_TRUE(txt.empty());
}

// The blur comes in at the same pace at every frame rate: its step is per
// 1/60 s of real time.
TEST_F(FrameLogicTest, EndScreensFadeInByRealTimeAndClamp)
{
    // step is the fade added per 1/60 s of real time, and secondsToFull = (1 / step) / 60, so
    // 0.005 gives 200/60 s.
    struct Row {
        int state;
        float step;
        float secondsToFull;
        const char* title;
    };
    const Row rows[] = {
        {GameState::GameOver, 0.005f, 200.0f / 60.0f, "Game Over"},
        {GameState::LevelCompleted, 0.01f, 100.0f / 60.0f, "Completed"},
        {GameState::GameFinished, 0.05f, 20.0f / 60.0f, "Congratulations you finished the game!"},
    };
    // 12 fps is included because it is the slowest frame the fade honours in full, as the next
    // test shows.
    for (const double fps : {60.0, 30.0, 144.0, 12.0}) {
        frameTime(1.0 / fps);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.title) + " at " + std::to_string(fps) + " fps");
            float fade = 0.0f;
            txt.clear();
            ASSERT_TRUE(runEndScreen(row.state, fade, *manager, settings, txt));
            // The first frame adds step * 60 / fps, capped at 1: Game Over at 30 fps gives 0.005 *
            // 2 = 0.01.
            EXPECT_NEAR(fade, std::min(1.0, row.step * 60.0 / fps), 1e-5);
            EXPECT_FLOAT_EQ(timeScale(), kEndScreenTimeScale);
            ASSERT_EQ(txt.size(), 2u);
            EXPECT_EQ(txt[0].text, row.title);
            EXPECT_FLOAT_EQ(txt[0].y, 300.0f);
            EXPECT_FLOAT_EQ(txt[1].x, 350.0f);
            int frames = 1;
            // The 10000 cap only keeps a fade that never reaches 1 from looping forever.
            while (fade < 1.0f && frames < 10000) {
                ASSERT_TRUE(runEndScreen(row.state, fade, *manager, settings, txt));
                ASSERT_LE(fade, 1.0f);
                ++frames;
            }
            // Completed at 30 fps adds 0.02 a frame, reaches 1 after 50 frames, and 50 / 30 =
            // 100/60 s; one frame of slack allows for rounding.
            EXPECT_NEAR(frames / fps, row.secondsToFull, 1.0 / fps + 1e-3);
        }
    }
}

// A frame that built the closing scene, or any frame after a stall, moves the
// blur no further than a frame at 12 fps: the screen does not start blurred.
TEST_F(FrameLogicTest, ASlowFrameFadesNoFurtherThanA12FpsFrame)
{
    // Each of these frames is longer than 1/12 s, so each should be treated as a 1/12 s frame.
    for (const double seconds : {1.0 / 7.0, 0.25, 3.0}) {
        SCOPED_TRACE(std::to_string(seconds) + " s frame");
        frameTime(seconds);
        // most = step * 60 / 12 = 5 * step: 0.05 gives 0.25, 0.01 gives 0.05 and 0.005 gives
        // 0.025.
        for (const auto& [state, most] : {std::pair{GameState::GameFinished, 0.25f},
                                          std::pair{GameState::LevelCompleted, 0.05f},
                                          std::pair{GameState::GameOver, 0.025f}}) {
            float fade = 0.0f;
            ASSERT_TRUE(runEndScreen(state, fade, *manager, settings, txt));
            EXPECT_NEAR(fade, most, 1e-6f);
        }
    }
}

TEST_F(FrameLogicTest, SpaceOnTheEndScreens)
{
    // Starting at 0.5 shows that space resets the fade to 0 rather than only stopping it.
    float fade = 0.5f;
    manager->setGameState(GameState::GameOver);
    // No Input::update follows, so this one press is still seen by all three runEndScreen calls
    // below.
    press(GLFW_KEY_SPACE);
    ASSERT_TRUE(runEndScreen(GameState::GameOver, fade, *manager, settings, txt));
    EXPECT_EQ(fade, 0.0f);
    EXPECT_FLOAT_EQ(timeScale(), kPlayingTimeScale);
    EXPECT_EQ(manager->getGameState(), GameState::Playing);
    // Space on Game Over restarts the same level and returns to the playing scale.
    EXPECT_EQ(manager->getGameStateRecord().getLevel(), 1);

    fade = 0.5f;
    ASSERT_TRUE(runEndScreen(GameState::LevelCompleted, fade, *manager, settings, txt));
    EXPECT_EQ(fade, 0.0f);
    // Space on Level Completed moves on, here from level 1 to 2.
    EXPECT_EQ(manager->getGameStateRecord().getLevel(), 2);

    txt.clear();
    // On the finished screen space makes runEndScreen return false, and it draws nothing.
    EXPECT_FALSE(runEndScreen(GameState::GameFinished, fade, *manager, settings, txt));
    EXPECT_TRUE(txt.empty());
}

TEST_F(FrameLogicTest, FreeCameraFreezesTimeAndMovesByTheFirstHeldKey)
{
    FrameView view = readFrame(*manager);
    // The follow camera is placed first so that ballPosGLM holds a position to compare after the
    // free-camera frames.
    placeCamera(s, view, txt);
    const glm::vec3 ballPos = s.ballPosGLM;
    press(GLFW_KEY_F4);
    // The F4 press turns free camera mode on: the debug camera takes the main camera's matrix,
    // becomes active and time is frozen at scale 0.
    switchFreeCamera(s, view);
    ASSERT_TRUE(s.debugMode);
    EXPECT_EQ(manager->getScene()->getActiveCamera(), s.debugCamera.get());
    EXPECT_EQ(s.debugCamera->transform.getMatrix(), mainCam.transform.getMatrix());
    EXPECT_EQ(timeScale(), 0.0f);
    Input::update();

    // W wins over S and D; S alone goes back.
    struct Row {
        std::vector<int> held;
        glm::vec3 move;
    };
    // Precedence as the rows show: W, then S, then A, then left shift (up), and space alone goes
    // down; at speed 1 and 1/60 s each frame moves one unit.
    const Row rows[] = {
        {{GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_D}, {1, 0, 0}},
        {{GLFW_KEY_S, GLFW_KEY_A}, {-1, 0, 0}},
        {{GLFW_KEY_A, GLFW_KEY_LEFT_SHIFT}, {0, 0, -1}},
        {{GLFW_KEY_LEFT_SHIFT, GLFW_KEY_SPACE}, {0, 1, 0}},
        {{GLFW_KEY_SPACE}, {0, -1, 0}},
    };
    for (const Row& row : rows) {
        for (int key : row.held)
            Input::holdKey(key, true);
        view = readFrame(*manager);
        const glm::vec3 before = s.debugCamera->transform.getPosition();
        txt.clear();
        placeCamera(s, view, txt);
        // The actual step must lie within 1e-5 of the expected one-unit move.
        EXPECT_LT(glm::distance(s.debugCamera->transform.getPosition() - before, row.move), 1e-5f);
        ASSERT_EQ(txt.size(), 1u);
        // rfind with start position 0 only matches at index 0, so this is a prefix test.
        EXPECT_EQ(txt[0].text.rfind("Camera Pos: vec3(", 0), 0u);
        Input::releaseAllHeldKeys();
    }
    // Time is frozen, so the ball has not moved while the free camera flew.
    EXPECT_EQ(s.ballPosGLM, ballPos);

    Input::holdKey(GLFW_KEY_KP_ADD, true);
    placeCamera(s, view, txt);
    // One 1/60 s frame of keypad plus raises the speed by a factor of 6/5, from 1 to 1.2.
    EXPECT_FLOAT_EQ(s.debugSpeed, 1.2f);
    Input::releaseAllHeldKeys();

    // At 30 fps a frame moves the camera twice as far and the speed keys
    // act twice as much.
    frameTime(1.0 / 30.0);
    Input::holdKey(GLFW_KEY_W, true);
    glm::vec3 before = s.debugCamera->transform.getPosition();
    placeCamera(s, view, txt);
    // A 1/30 s frame moves 2 * 1.2 = 2.4 units at speed 1.2.
    EXPECT_NEAR(glm::distance(s.debugCamera->transform.getPosition(), before), 2.0f * 1.2f, 1e-4f);
    Input::releaseAllHeldKeys();
    Input::holdKey(GLFW_KEY_KP_SUBTRACT, true);
    placeCamera(s, view, txt);
    // 25/36 = (5/6)^2: a 1/30 s frame applies the 1/60 s factor of 5/6 twice.
    EXPECT_NEAR(s.debugSpeed, 1.2f * (25.0f / 36.0f), 1e-5f);

    // Held long, the speed stops at sane bounds.
    for (int i = 0; i < 2000; ++i)
        placeCamera(s, view, txt);
    // 2000 frames of keypad minus bring the speed down to its floor of 0.01, and the plus loop
    // below stops at the cap of 100.
    EXPECT_FLOAT_EQ(s.debugSpeed, 0.01f);
    Input::releaseAllHeldKeys();
    Input::holdKey(GLFW_KEY_KP_ADD, true);
    for (int i = 0; i < 2000; ++i)
        placeCamera(s, view, txt);
    EXPECT_FLOAT_EQ(s.debugSpeed, 100.0f);
    Input::releaseAllHeldKeys();
    frameTime(1.0 / 60.0);

    // A second F4 press turns the mode off and brings back the main camera and the playing scale.
    press(GLFW_KEY_F4);
    switchFreeCamera(s, view);
    EXPECT_FALSE(s.debugMode);
    EXPECT_EQ(manager->getScene()->getActiveCamera(), &mainCam);
    EXPECT_FLOAT_EQ(timeScale(), kPlayingTimeScale);
}

TEST_F(FrameLogicTest, EndScreenKeepsItsTimeScaleWhateverF4Does)
{
    manager->setGameState(GameState::GameOver);
    float fade = 0.0f;
    press(GLFW_KEY_F4);
    // The end screen still runs inside runFrameLogic while F4 turns on free camera mode.
    ASSERT_TRUE(runFrameLogic(s, *manager, readFrame(*manager), fade, settings, txt));
    EXPECT_TRUE(s.debugMode);
    EXPECT_FLOAT_EQ(timeScale(), kEndScreenTimeScale);
    // 0.005 is one Game Over step at 60 fps: the end screen's fade and scale win over the frozen
    // time.
    EXPECT_FLOAT_EQ(fade, 0.005f);
}
