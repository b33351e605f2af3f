#include "support/Gameplay.h"
#include "tools/harness/Courses.h"

#include "game/GameState.h"

#include <gtest/gtest.h>

namespace {

using gameplay::quickRun;
using harness::Game;
using harness::ScriptResult;

// The whole game as a player plays it: start-up, the five levels one after
// the other (SPACE on each Completed screen), the closing screen, SPACE, the
// end of the loop and the shut-down, through the functions the program runs.
TEST(Chain, TheWholeGameFromStartUpToShutDown)
{
    Game game(quickRun);
    ASSERT_EQ(game.level(), 1);
    for (int level = 1; level <= 5; ++level) {
        ASSERT_EQ(game.level(), level);
        ASSERT_EQ(game.state(), GameState::Playing);
        const ScriptResult played = harness::completeLevel(level).run(game);
        ASSERT_TRUE(played.completed) << "level " << level << ": " << played.failure;
        ASSERT_EQ(game.state(), GameState::LevelCompleted);
        RecordProperty("frames_level_" + std::to_string(level), static_cast<int>(played.frames));
        if (level < 5) {
            const ScriptResult next = harness::continueToNextLevel().run(game);
            ASSERT_TRUE(next.completed) << next.failure;
        } else {
            game.press(harness::keys::Space);
            ASSERT_TRUE(game.frame());
        }
    }
    ASSERT_EQ(game.level(), 6);
    ASSERT_TRUE(game.runUntil([&] { return game.state() == GameState::GameFinished; }, 5));
    // The closing screen stays until SPACE.
    ASSERT_FALSE(game.runUntil([&] { return !game.loopRunning(); }, 60));
    EXPECT_FLOAT_EQ(game.app().fade, 1.0f);

    const ScriptResult end = harness::endTheGame().run(game);
    ASSERT_TRUE(end.completed) << end.failure;
    EXPECT_FALSE(game.frame());
    // The exit code that the game's own shut-down gives the process.
    EXPECT_EQ(game.shutdown(), 0);
    EXPECT_EQ(game.app().window, nullptr);
}

} // namespace
