#pragma once

#include "game/GameState.h"
#include "game/Scene.h"

#include <glm/glm.hpp>

#include <functional>
#include <utility>

class Camera;
class Player;
class SceneCreator;
class Shader;

// The level manager: owns the physics world, the game state and the current
// level builder; builds, rebuilds and replaces levels, and once per frame
// advances the level and judges the ball against its death height and goal.
class SceneManager {
public:
    // Publishes the game state, starts the physics world and builds level 1.
    SceneManager(Shader* objectShader, Shader* particleShader, Camera* camera);
    // The last course goes with the scene, without a word; the builder gives
    // up its caches.
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Makes the builder of level n (any number outside 1 to 5: the closing scene).
    void createLevel(int n);
    void buildLevel();
    void nextLevel();
    void previousLevel();
    void restartLevel();
    void update();

    [[nodiscard]] int getGameState() const { return gameState.getState(); }
    [[nodiscard]] Player* getPlayer() const;
    [[nodiscard]] Scene* getScene() { return &scene; }
    [[nodiscard]] glm::vec3 getThreshold() const;
    void setGameState(int s);

    [[nodiscard]] GameState& getGameStateRecord() { return gameState; }
    [[nodiscard]] SceneCreator* getLevel() const { return level; }

    // The frame clock, read before and after each later level build: the
    // time a build takes is not played. Without one, builds are not timed.
    void setClock(std::function<double()> frameClock) { clock = std::move(frameClock); }
    // Courses built since this manager was made, level 1 included.
    [[nodiscard]] long getBuildCount() const { return builds; }

private:
    void changeLevel(int n);
    // Deletes the current builder: the course is cleared, then the caches go.
    void releaseLevel();
    [[nodiscard]] double readClock() const { return clock ? clock() : 0.0; }
    // Hands the time since `start` on the clock to Time as time not played.
    void skipBuildTime(double start) const;

    Shader* objectShader;
    Shader* particleShader;
    SceneCreator* level = nullptr;
    GameState gameState;
    Scene scene;
    Camera* camera;
    std::function<double()> clock;
    long builds = 0;
};
