/*
 * Holds the game's state, level number and pause flag, published through a static pointer. The
 * level number stays between 1 and maxLevel.
 */
#include "game/GameState.h"

GameState* GameState::instance = nullptr;

GameState::GameState(int state_, int level_, bool paused_)
    : state(state_), level(level_), paused(paused_), maxLevel(6)
{
    // The most recently constructed record becomes the instance.
    instance = this;
}

GameState::~GameState()
{
    if (instance == this)
        instance = nullptr;
}

GameState* GameState::getInstance() { return instance; }

void GameState::setGameOver() { state = GameOver; }
void GameState::setPlaying() { state = Playing; }
void GameState::setLevelCompleted() { state = LevelCompleted; }
void GameState::setGameFinished() { state = GameFinished; }

int GameState::nextLevel()
{
    // Level 5 becomes 6. At 6 it stays 6, and 6 is returned.
    if (level < maxLevel) {
        level = level + 1;
        return level;
    }
    return maxLevel;
}

int GameState::previousLevel()
{
    if (level > 1)
        level = level - 1;
    return level;
}

bool GameState::isLastLevel() const { return level >= maxLevel; }

bool GameState::togglePause()
{
    paused = !paused;
    return paused;
}
