#include "support/Gameplay.h"
#include "tools/harness/Courses.h"

#include "game/GameState.h"
#include "game/Player.h"
#include "game/SceneManager.h"
#include "game/levels/SceneCreator.h"

#include <gtest/gtest.h>


namespace {

using gameplay::quickRun;
using harness::Game;
using harness::ScriptResult;
using gameplay::report;

// Each course is played from its own start (reached with the right arrow)
// to its Completed screen, the way a player gets through it; SPACE then
// builds the next level, or after the fifth shows the closing screen, whose
// SPACE ends the game.
class CourseTest : public ::testing::TestWithParam<int> {};

TEST_P(CourseTest, IsPlayedToTheEndAndSpaceGoesOn)
{
    const int level = GetParam();
    Game game(quickRun);
    harness::goToLevel(game, level);
    ASSERT_EQ(game.level(), level);
    ASSERT_EQ(game.state(), GameState::Playing);

    const ScriptResult played = harness::completeLevel(level).run(game);
    ASSERT_TRUE(played.completed) << report(played);
    EXPECT_EQ(game.state(), GameState::LevelCompleted);
    EXPECT_GT(game.ballPosition().x, game.levels().getLevel()->getGoalX());
    RecordProperty("frames", static_cast<int>(played.frames));

    const ScriptResult next = harness::continueToNextLevel().run(game);
    if (level < 5) {
        ASSERT_TRUE(next.completed) << report(next);
        EXPECT_EQ(game.level(), level + 1);
        EXPECT_EQ(game.state(), GameState::Playing);
        EXPECT_FLOAT_EQ(game.app().fade, 0.0f);
    } else {
        // The closing scene is never played: its first frame ends finished.
        ASSERT_EQ(game.level(), 6);
        ASSERT_TRUE(game.runUntil([&] { return game.state() == GameState::GameFinished; }, 5));
        const ScriptResult end = harness::endTheGame().run(game);
        ASSERT_TRUE(end.completed) << report(end);
        EXPECT_FALSE(game.loopRunning());
        EXPECT_EQ(game.shutdown(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Level, CourseTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& param) { return std::to_string(param.param); });

} // namespace
