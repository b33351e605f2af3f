#include "support/Gameplay.h"
#include "tools/harness/Courses.h"

#include "game/ClickObstacle.h"
#include "game/GameState.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/SceneManager.h"
#include "game/levels/SceneCreator.h"

#include <gtest/gtest.h>


namespace {

using gameplay::quickRun;
using harness::Game;
using harness::Script;
using harness::ScriptResult;
using gameplay::report;

// After SPACE on the Game Over screen the same level is played again from
// its start, on a course built anew: one build more, and a live ball at the
// start. (The old ball's address says nothing: the new ball may be given
// the same memory.)
void expectRestarted(Game& game, int level, float startX)
{
    const long buildsBefore = game.levels().getBuildCount();
    const ScriptResult restart = harness::restartLevel().run(game);
    ASSERT_TRUE(restart.completed) << report(restart);
    EXPECT_EQ(game.level(), level);
    EXPECT_EQ(game.state(), GameState::Playing);
    EXPECT_FLOAT_EQ(game.app().fade, 0.0f);
    EXPECT_EQ(game.levels().getBuildCount(), buildsBefore + 1);
    ASSERT_NE(game.ball(), nullptr);
    EXPECT_TRUE(game.ball()->active);
    EXPECT_NEAR(game.ballPosition().x, startX, 1.0f);

    // And it plays: the ball rolls on.
    game.runUntil([] { return false; }, 30);
    EXPECT_EQ(game.state(), GameState::Playing);
    EXPECT_GT(game.ballPosition().x, startX + 2.0f);
}

TEST(Loss, FallingBelowTheDeathHeightEndsTheAttemptAndSpaceRestarts)
{
    Game game(quickRun);
    const ScriptResult fall = harness::fallOffTheCourse().run(game);
    ASSERT_TRUE(fall.completed) << report(fall);
    EXPECT_EQ(game.state(), GameState::GameOver);
    EXPECT_LT(game.ballPosition().y, game.levels().getLevel()->getFallLimit());
    // The fall is found after the frame's update; the next frame's update
    // kills the ball: it bursts and is no longer drawn.
    EXPECT_TRUE(game.ball()->active);
    ASSERT_TRUE(game.frame());
    EXPECT_FALSE(game.ball()->active);

    expectRestarted(game, 1, -200.0f);
}

TEST(Loss, TouchingAnObstacleEndsTheAttemptAndSpaceRestarts)
{
    Game game(quickRun);
    // The first fixed block of level 1 stands at z = 3.5, 25 units ahead.
    Script s;
    s.expectGameOver().lane(3.5f).until(GameState::GameOver, 600);
    const ScriptResult hit = s.run(game);
    ASSERT_TRUE(hit.completed) << report(hit);
    EXPECT_GT(game.ballPosition().y, 1.0f);
    EXPECT_NEAR(game.ballPosition().x, -176.5f, 1.5f);
    // On the Game Over screen the game runs on in slow motion, the ball dead.
    game.runUntil([] { return false; }, 20);
    EXPECT_EQ(game.state(), GameState::GameOver);
    EXPECT_FALSE(game.ball()->active);

    expectRestarted(game, 1, -200.0f);
}

TEST(Loss, AClickWallLeftStandingEndsTheAttemptAndTheRestartBuildsItAgain)
{
    Game game(quickRun);
    harness::goToLevel(game, 2);
    // Level 2 up to its lower slab, with the first click wall of the -z lane
    // clicked away but the second one left standing.
    const auto secondWall = harness::nearest<ClickObstacle>({-17.3346f, -4.1283f, -5.517f});
    Script s = harness::level2ToLowerSlab();
    s.expectGameOver()
        .until(GameState::GameOver, 900);
    const ScriptResult hit = s.run(game);
    ASSERT_TRUE(hit.completed) << report(hit);
    EXPECT_NEAR(game.ballPosition().x, -17.3346f, 1.0f);
    const auto walls = game.find<ClickObstacle>();
    EXPECT_EQ(secondWall(game)->active, true);

    expectRestarted(game, 2, -200.0f);
    // All six walls stand again, the one clicked away included.
    int standing = 0;
    for (ClickObstacle* wall : game.find<ClickObstacle>())
        standing += wall->active && wall->getActor() != nullptr ? 1 : 0;
    EXPECT_EQ(standing, 6);
    EXPECT_EQ(walls.size(), 6u);
}

} // namespace
