/*
 * Owns the current level builder and drives its life cycle. The constructor builds level 1.
 * changeLevel deletes the builder, which clears its course, then makes the new builder and builds
 * it; restartLevel rebuilds with the same builder. Each later build is timed on the optional clock
 * and handed to Time as skipped time, and every build adds to the build count. update advances the
 * level, then sets the game state from the ball's height and x position.
 */
#include "game/SceneManager.h"

#include "engine/Camera.h"
#include "engine/Time.h"
#include "game/Player.h"
#include "game/levels/SceneCreator1.h"
#include "game/levels/SceneCreator2.h"
#include "game/levels/SceneCreator3.h"
#include "game/levels/SceneCreator4.h"
#include "game/levels/SceneCreator5.h"
#include "game/levels/SceneCreatorFinal.h"

SceneManager::SceneManager(Shader* objectShader_, Shader* particleShader_, Camera* camera_)
    : objectShader(objectShader_), particleShader(particleShader_), gameState(GameState::Playing, 1, false),
      camera(camera_)
{
    // The world is created and the camera set before buildLevel runs; this first build is not
    // timed.
    level = new SceneCreator1(objectShader, particleShader, *camera, &scene);
    scene.initPhysics();
    scene.setActiveCamera(camera);
    buildLevel();
}

SceneManager::~SceneManager()
{
    // leaveCourse runs before the builder is deleted; the course itself goes later with the scene
    // member's destructor.
    if (level)
        level->leaveCourse();
    delete level;
}

void SceneManager::createLevel(int n)
{
    // Overwrites level without deleting it, so the previous builder must already be released, as
    // changeLevel does.
    switch (n) {
    case 1: level = new SceneCreator1(objectShader, particleShader, *camera, &scene); break;
    case 2: level = new SceneCreator2(objectShader, particleShader, *camera, &scene); break;
    case 3: level = new SceneCreator3(objectShader, particleShader, *camera, &scene); break;
    case 4: level = new SceneCreator4(objectShader, particleShader, *camera, &scene); break;
    case 5: level = new SceneCreator5(objectShader, particleShader, *camera, &scene); break;
    default: level = new SceneCreatorFinal(objectShader, particleShader, *camera, &scene); break;
    }
}

void SceneManager::buildLevel()
{
    level->createScene();
    level->attachCamera(camera);
    ++builds;
}

void SceneManager::changeLevel(int n)
{
    // The clock is read before the release, so clearing the old course counts as build time too.
    const double start = readClock();
    releaseLevel();
    createLevel(n);
    buildLevel();
    gameState.setPlaying();
    skipBuildTime(start);
}

void SceneManager::nextLevel() { changeLevel(gameState.nextLevel()); }

void SceneManager::previousLevel() { changeLevel(gameState.previousLevel()); }

void SceneManager::restartLevel()
{
    const double start = readClock();
    // Keeps the current builder instead of replacing it, yet still counts as a build.
    level->recreateScene();
    ++builds;
    gameState.setPlaying();
    skipBuildTime(start);
}

void SceneManager::skipBuildTime(double start) const
{
    if (clock)
        Time::skip(readClock() - start);
}

void SceneManager::update()
{
    level->update();
    // The later test wins: a ball past the goal line completes the level even
    // when it has also fallen, and the closing scene always ends the game.
    if (Player* ball = level->findPlayer()) {
        // Tested before this frame's checks, so a ball that falls is disabled on the next update,
        // not the one that detected the fall.
        if (gameState.getState() == GameState::GameOver)
            ball->disable();
        const glm::vec3 p = ball->transform.getPosition();
        // With a fall limit of -10, a ball at y = -10.5 ends the game, while one at exactly -10
        // does not.
        if (level->getFallLimit() > p.y)
            gameState.setGameOver();
        if (p.x > level->getGoalX())
            gameState.setLevelCompleted();
    }
    // Checked on every update, whether or not a ball exists.
    if (gameState.isLastLevel())
        gameState.setGameFinished();
}

Player* SceneManager::getPlayer() const { return level ? level->findPlayer() : nullptr; }

glm::vec3 SceneManager::getThreshold() const { return level->getThreshold(); }

void SceneManager::setGameState(int s)
{
    // Values that match no state are ignored.
    switch (s) {
    case GameState::Playing: gameState.setPlaying(); break;
    case GameState::GameOver: gameState.setGameOver(); break;
    case GameState::LevelCompleted: gameState.setLevelCompleted(); break;
    case GameState::GameFinished: gameState.setGameFinished(); break;
    default: break;
    }
}

void SceneManager::releaseLevel()
{
    delete level;
    // Cleared so that the destructor's check and getPlayer see that no builder is present.
    level = nullptr;
}
