/*
 * Checks the game-state record. Constructing one makes it the instance that getInstance returns,
 * and destroying it clears that. The level counter moves between 1 and the maximum of 6 and never
 * leaves that range. Each setter gives its own numeric state.
 */
#include "game/GameState.h"

#include <gtest/gtest.h>

TEST(GameState, ConstructionPublishesTheInstance)
{
    GameState state(GameState::Playing, 1, false);
    EXPECT_EQ(GameState::getInstance(), &state);
    EXPECT_EQ(state.getState(), GameState::Playing);
    EXPECT_EQ(state.getLevel(), 1);
    EXPECT_EQ(state.getMaxLevel(), 6);
    {
        // A newer record replaces the older one as the instance. Once it leaves scope the getter
        // returns null, not the first record that is still alive.
        GameState later(GameState::GameOver, 3, true);
        EXPECT_EQ(GameState::getInstance(), &later);
    }
    // A destroyed record is never handed out.
    EXPECT_EQ(GameState::getInstance(), nullptr);
}

TEST(GameState, LevelNumberStaysBetweenOneAndTheClosingLevel)
{
    GameState state(GameState::Playing, 1, false);
    // At level 1, previousLevel stays at 1 instead of dropping to 0.
    EXPECT_EQ(state.previousLevel(), 1);
    EXPECT_EQ(state.getLevel(), 1);
    for (int expected = 2; expected <= 6; ++expected) {
        EXPECT_FALSE(state.isLastLevel());
        EXPECT_EQ(state.nextLevel(), expected);
    }
    EXPECT_TRUE(state.isLastLevel());
    // At level 6, nextLevel keeps 6, so the counter is clamped at the top as well as at the
    // bottom; from 6, previousLevel still gives 5.
    EXPECT_EQ(state.nextLevel(), 6);
    EXPECT_EQ(state.getLevel(), 6);
    EXPECT_EQ(state.previousLevel(), 5);
}

TEST(GameState, SettersAndPause)
{
    GameState state(GameState::Playing, 2, false);
    state.setGameOver();
    // The setters give the numbers 0 for game over, 2 for level completed, 3 for game finished and
    // 1 for playing.
    EXPECT_EQ(state.getState(), 0);
    state.setLevelCompleted();
    EXPECT_EQ(state.getState(), 2);
    state.setGameFinished();
    EXPECT_EQ(state.getState(), 3);
    state.setPlaying();
    EXPECT_EQ(state.getState(), 1);
    // togglePause returns true and then false, so two calls bring the flag back to where it began.
    EXPECT_TRUE(state.togglePause());
    EXPECT_FALSE(state.togglePause());
}
