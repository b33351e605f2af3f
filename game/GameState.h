#pragma once

// Where the game stands: one of four states and the number of the level being
// played (1 to 5, 6 the closing scene). The level manager owns the one
// instance; the ball reaches it through getInstance() to end the attempt.
class GameState {
public:
    static constexpr int GameOver = 0;
    static constexpr int Playing = 1;
    static constexpr int LevelCompleted = 2;
    static constexpr int GameFinished = 3;

    // Publishes the new record as the instance.
    GameState(int state, int level, bool paused);
    // Withdraws the instance pointer if it still names this record, so that
    // nothing reaches a destroyed state.
    ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    [[nodiscard]] static GameState* getInstance();

    [[nodiscard]] int getState() const { return state; }
    [[nodiscard]] int getLevel() const { return level; }
    [[nodiscard]] int getMaxLevel() const { return maxLevel; }
    [[nodiscard]] bool isPaused() const { return paused; }

    void setGameOver();
    void setPlaying();
    void setLevelCompleted();
    void setGameFinished();

    // Moves the level number by one, never past the closing level or below 1,
    // and returns the number now current.
    int nextLevel();
    int previousLevel();
    [[nodiscard]] bool isLastLevel() const;
    bool togglePause();

private:
    int state;
    int level;
    bool paused;
    int maxLevel;

    static GameState* instance;
};
