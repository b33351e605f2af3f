#include "support/Census.h"

#include "engine/Time.h"
#include "game/GameState.h"
#include "game/Scene.h"
#include "game/SceneManager.h"
#include "tools/harness/Game.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

// Long play through the gameplay harness: the whole game in-process on a
// hidden window, frame by frame with a frame time of exactly 1/60 s,
// switching levels up and down with the arrow keys and restarting every
// level it visits. Once the first round has
// warmed every cache, nothing may grow: neither memory nor GL objects,
// particles or physics objects.
//
// CI runs three short rounds; TAVIX_SOAK_FULL=1 runs the full soak (25
// rounds: 525 restarts and level changes, 20,000 frames). A small window
// keeps the frames cheap on a software rasteriser; what could grow does not
// depend on the window's size.

namespace {

using tavixtest::Census;

class Soak : public testing::Test {
protected:
    void SetUp() override {
        full = tavixtest::fullSoak();
        framesPerVisit = full ? 40 : 5;
        // The game's log of every level build would fill the test's output.
        testing::internal::CaptureStdout();
        harness::Options options;
        options.windowWidth = 320;
        options.windowHeight = 240;
        game = std::make_unique<harness::Game>(options);
    }

    void TearDown() override {
        game.reset();
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure()) {
            std::cout << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
        }
        Time::setTimeScale(1.0f);
    }

    void play(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(game->frame()) << "the game loop ended in frame " << game->frameCount();
        }
    }

    // The key reaches the game in the next frame's event poll; the level
    // changes in the frame after.
    void pressKey(int key) {
        game->press(key);
        play(2);
        ++operations;
    }

    // As SPACE on the GameOver screen does it.
    void restart() {
        game->levels().restartLevel();
        game->app().fade = 0.0f;
        Time::setTimeScale(1.75f);
        ++operations;
    }

    // Up from level 1 to the closing scene and back down, playing and
    // restarting every level on the way. Ends on a fresh level 1.
    void round() {
        for (int step = 0; step < 10; ++step) {
            pressKey(step < 5 ? GLFW_KEY_RIGHT : GLFW_KEY_LEFT);
            play(framesPerVisit - 2);
            restart();
            play(framesPerVisit);
        }
        restart();
    }

    Census census() { return tavixtest::takeCensus(*game); }

    std::unique_ptr<harness::Game> game;
    bool full = false;
    int framesPerVisit = 0;
    int operations = 0;
};

TEST_F(Soak, RestartsAndLevelChangesLeaveNothingBehind) {
    const int rounds = full ? 25 : 3;

    round();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(game->level(), 1);
    const Census before = census();
    std::fprintf(stderr, "after round 1 (%d restarts and level changes, %ld frames): %s\n", operations,
                 game->frameCount(), describe(before).c_str());

    for (int r = 2; r <= rounds; ++r) {
        round();
        ASSERT_FALSE(HasFatalFailure());
        if (full) {
            std::fprintf(stderr, "after round %d: %s\n", r, describe(census()).c_str());
        }
    }
    ASSERT_EQ(game->level(), 1);
    const Census after = census();
    std::fprintf(stderr, "after round %d (%d restarts and level changes, %ld frames): %s\n", rounds, operations,
                 game->frameCount(), describe(after).c_str());

    EXPECT_EQ(after.buffers, before.buffers);
    EXPECT_EQ(after.vertexArrays, before.vertexArrays);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.particles, before.particles);
    EXPECT_EQ(after.actors, before.actors);
    EXPECT_EQ(after.triangleMeshes, before.triangleMeshes);
#if !defined(__SANITIZE_ADDRESS__)
    // The allocator and the driver keep some slack of their own; a leak of
    // one course per level build would pass this within a few rounds.
    // (AddressSanitizer holds freed memory back on purpose.)
    EXPECT_LE(after.residentKiB, before.residentKiB + 16 * 1024);
#endif
}

} // namespace
