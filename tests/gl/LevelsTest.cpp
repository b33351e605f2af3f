/*
 * Checks the levels SceneManager builds and the rules that act on the ball. A table gives, for
 * each of the six levels, the fall limit, goal line, threshold, the exact order of child kinds,
 * and the pose and name of chosen children's actors. Further tests move the ball's actor directly
 * and run manager->update to see game-state changes, the closing scene, and how the mesh and
 * texture caches live through a restart and a level change. The fixture sets time scale 0 so that
 * an update runs the game checks without physics moving anything, and it keeps the game's output
 * unless a check fails.
 */
#include "support/GlContext.h"

#include "engine/Time.h"
#include "game/AcceleratorObstacle.h"
#include "game/AnimatedObstacle.h"
#include "game/ClickObstacle.h"
#include "game/DeathParticleSystem.h"
#include "game/LandingParticleSystem.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/SceneManager.h"
#include "game/SwipeObstacle.h"
#include "game/levels/SceneCreator.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <map>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// typeid gives the exact dynamic type, so a subclass is never reported as its base; any other type
// falls back to its implementation name.
std::string kindOf(Object* o)
{
    const std::type_info& t = typeid(*o);
    if (t == typeid(Player)) return "Player";
    if (t == typeid(Object3D)) return "Object3D";
    if (t == typeid(Obstacle)) return "Obstacle";
    if (t == typeid(ClickObstacle)) return "ClickObstacle";
    if (t == typeid(AcceleratorObstacle)) return "AcceleratorObstacle";
    if (t == typeid(AnimatedObstacle)) return "AnimatedObstacle";
    if (t == typeid(SwipeObstacle)) return "SwipeObstacle";
    return t.name();
}

// A run-length entry: count consecutive children of one kind.
struct Run {
    const char* kind;
    int count;
};

// Child index, expected actor position and expected actor name; an empty name means the actor
// carries none.
struct Probe {
    int child;
    glm::vec3 position;
    const char* tag;
};

struct LevelRow {
    int level;
    float fallLimit;
    float goalX;
    glm::vec3 threshold;
    std::vector<Run> children;
    std::vector<Probe> probes;
};

// Shared by levels 1, 2, 4 and 5; levels 3 and 6 have thresholds of their own.
const glm::vec3 kBaseThreshold{10, -8, -8};

// Rows are in level order, since the test reaches each level by calling nextLevel after the
// previous row.
const std::vector<LevelRow> kLevels = {
    {1, -1, 170, kBaseThreshold,
     {{"Player", 1}, {"Object3D", 3}, {"SwipeObstacle", 2}, {"AnimatedObstacle", 7}, {"Obstacle", 7}},
     {{0, {-200, 5, 0}, "Player"},
      {2, {-30, 1, 0}, "Ground"},
      {3, {182.5f, 1, 0}, "Ground"},
      {5, {135, 2.5f, 0}, "Obstacle"},
      {9, {38, 2.5f, -10.5f}, "Obstacle"},
      {13, {-175, 2.5f, 3.5f}, "Obstacle"},
      {19, {-52, 3.5f, -3.5f}, "Obstacle"}}},
    {2, -10, 127, kBaseThreshold,
     {{"Player", 1}, {"Object3D", 4}, {"Obstacle", 22}, {"ClickObstacle", 6}},
     {{0, {-200, 4, 0}, "Player"},
      {2, {-116, -5, 0}, "Ground"},
      {13, {-56, -5, 0}, "Obstacle"},
      {16, {-57.7379f, -5.2f, 2.80813f}, "Obstacle"},
      {27, {-82.926f, -4.1283f, 5.517f}, "Obstacle"},
      {32, {48.4982f, -4.1283f, 5.517f}, "Obstacle"}}},
    {3, -20, 380, {-8, 10, -8},
     {{"Player", 1}, {"Object3D", 6}, {"AcceleratorObstacle", 5}, {"Object3D", 5}},
     {{0, {-200, 4, 0}, "Player"},
      {2, {-57, 0, 22.3334f}, "Ground"},
      {7, {-155, 0.873526f, 2.00983f}, "Ground"},
      {12, {-153.219f, 0, 11.2002f}, ""},
      {16, {288.2f, -4.76f, 26.965f}, ""}}},
    {4, -10, -28, kBaseThreshold,
     {{"Player", 1}, {"Object3D", 8}, {"SwipeObstacle", 1}, {"AnimatedObstacle", 4}, {"Object3D", 4},
      {"AnimatedObstacle", 2}, {"Object3D", 1}, {"SwipeObstacle", 3}, {"Object3D", 1}},
     {{0, {-246.291f, 1.5f, 0}, "Player"},
      {8, {-179.549f, 1.53497f, -4.4607f}, "Ground"},
      {9, {-189.503f, 2.29014f, -4.26631f}, "Obstacle"},
      {10, {-172.104f, -8.94549f, -1.75793f}, "Obstacle"},
      {24, {-24, 0.892236f, -4.12299f}, "Ground"}}},
    {5, -10, 172.908f, kBaseThreshold,
     {{"Player", 1}, {"Object3D", 2}, {"ClickObstacle", 1}, {"Object3D", 2}, {"AcceleratorObstacle", 1},
      {"ClickObstacle", 1}, {"Object3D", 1}, {"AnimatedObstacle", 2}, {"Object3D", 7}, {"Obstacle", 1},
      {"Object3D", 1}, {"AnimatedObstacle", 2}},
     {{0, {-76.0537f, 15.0713f, 0}, "Player"},
      {3, {-58.1391f, 13.8993f, 0}, "Obstacle"},
      {6, {-43.1158f, 10.5322f, 1.5f}, "Ground"},
      {9, {25.8562f, 2.90111f, -3}, "Ground"},
      {18, {103.5f, 28.6f, 0}, "Obstacle"},
      {21, {45.049f, 2.90111f, -3}, "Obstacle"}}},
    {6, -10, 127, {-7, 10, -7},
     {{"Player", 1}, {"Object3D", 1}, {"Obstacle", 13}},
     {{0, {-200, 2.8f, 0}, "Player"},
      {1, {-197, 0, 0}, "Ground"},
      {2, {-197, 0.8f, -2.5f}, "Obstacle"},
      {14, {-199.5f, 0.25f, 0}, "Obstacle"}}},
};

// {{"Player", 1}, {"Object3D", 3}} expands to Player followed by three Object3D.
std::vector<std::string> expandRuns(const std::vector<Run>& runs)
{
    std::vector<std::string> kinds;
    for (const Run& r : runs)
        kinds.insert(kinds.end(), r.count, r.kind);
    return kinds;
}

class Levels : public tavixtest::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Scale 0 keeps physics from moving the actors that the probes and the ball tests place.
        Time::setTimeScale(0.0f);
        testing::internal::CaptureStdout();
        // The manager begins at level 1.
        manager = std::make_unique<SceneManager>(nullptr, nullptr, &camera);
    }
    void TearDown() override
    {
        manager.reset();
        // The game's log is kept out of the way unless a check failed.
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << log;
        Time::setTimeScale(1.0f);
    }

    // Puts the ball's actor at p and runs one frame without physics.
    void ballAt(glm::vec3 p)
    {
        // The pose is set on the actor itself, so the frame's checks see the new position at once.
        manager->getPlayer()->getActor()->setGlobalPose(phys::Pose(p));
        manager->update();
    }

    Camera camera{60.0f, 800.0f, 800.0f, 0.1f, 80.0f};
    std::unique_ptr<SceneManager> manager;
};

} // namespace

TEST_F(Levels, EachLevelBuildsItsCourse)
{
    for (const LevelRow& row : kLevels) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        // A wrong level stops the loop, since every later row would be compared against the wrong
        // scene.
        ASSERT_EQ(manager->getGameStateRecord().getLevel(), row.level);
        const SceneCreator* level = manager->getLevel();
        EXPECT_FLOAT_EQ(level->getFallLimit(), row.fallLimit);
        EXPECT_FLOAT_EQ(level->getGoalX(), row.goalX);
        EXPECT_EQ(level->getThreshold(), row.threshold);

        const auto& children = manager->getScene()->children;
        std::vector<std::string> kinds;
        for (Object* child : children)
            kinds.push_back(kindOf(child));
        EXPECT_EQ(kinds, expandRuns(row.children));

        for (const Probe& probe : row.probes) {
            SCOPED_TRACE("child " + std::to_string(probe.child));
            // The index is checked before the child is read.
            ASSERT_LT(probe.child, static_cast<int>(children.size()));
            auto* object = dynamic_cast<Object3D*>(children[probe.child]);
            ASSERT_TRUE(object && object->getActor());
            // A 1e-3 tolerance covers positions given to about six significant digits.
            EXPECT_LT(glm::distance(object->getActor()->getPose().p, probe.position), 1e-3f);
            EXPECT_EQ(object->getActor()->getName(), probe.tag);
        }

        // The ball carries the death burst, then the landing puff.
        Player* ball = manager->getPlayer();
        // The player is always the scene's first child.
        ASSERT_EQ(ball, children.front());
        ASSERT_EQ(ball->children.size(), 2u);
        // Exact dynamic types are compared by name: the death burst comes first, then the landing
        // puff.
        EXPECT_EQ(std::string(typeid(*ball->children[0]).name()), typeid(DeathParticleSystem).name());
        EXPECT_EQ(std::string(typeid(*ball->children[1]).name()), typeid(LandingParticleSystem).name());
        EXPECT_EQ(manager->getGameState(), GameState::Playing);
        // Moves on to the next row's level.
        manager->nextLevel();
    }
}

TEST_F(Levels, TurnedPiecesKeepTheirTurn)
{
    // Level 2's first wall stands upright: +90 degrees about +x.
    manager->nextLevel();
    // Child 13 of level 2 is the wall that the table probes at (-56, -5, 0).
    auto* wall = dynamic_cast<Object3D*>(manager->getScene()->children[13]);
    const glm::quat expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    // q and -q give the same rotation, so the test needs |dot| near 1, not dot itself.
    EXPECT_NEAR(std::abs(glm::dot(wall->getActor()->getPose().q, expected)), 1.0f, 1e-5f);
}

TEST_F(Levels, LaterTestWinsWithinAFrame)
{
    // Below the death height and past the goal line: completed.
    ballAt({171, -2, 0});
    EXPECT_EQ(manager->getGameState(), GameState::LevelCompleted);

    // Exactly on the limits changes nothing.
    manager->restartLevel();
    // Points exactly on x = 170 or y = -1 trigger neither test, so both comparisons are strict.
    ballAt({170, -1, 0});
    EXPECT_EQ(manager->getGameState(), GameState::Playing);

    // Below the death height: lost; the ball is disabled in the next frame.
    ballAt({0, -1.5f, 0});
    EXPECT_EQ(manager->getGameState(), GameState::GameOver);
    // The ball is still active in the frame that lost; the next update disables it.
    EXPECT_TRUE(manager->getPlayer()->active);
    manager->update();
    EXPECT_FALSE(manager->getPlayer()->active);

    // An end state is not final: rolling on past the goal completes the level.
    ballAt({175, -3, 0});
    EXPECT_EQ(manager->getGameState(), GameState::LevelCompleted);
}

TEST_F(Levels, ClosingSceneAlwaysEndsInGameFinished)
{
    // Five nextLevel calls from level 1 reach level 6, the closing scene.
    for (int i = 0; i < 5; ++i)
        manager->nextLevel();
    ASSERT_EQ(manager->getGameStateRecord().getLevel(), 6);
    EXPECT_EQ(manager->getGameState(), GameState::Playing);
    manager->update();
    // The closing scene's first update always sets Game Finished; a ball far below its fall limit
    // of -10 does not turn it into Game Over.
    EXPECT_EQ(manager->getGameState(), GameState::GameFinished);
    ballAt({-200, -50, 0});
    EXPECT_EQ(manager->getGameState(), GameState::GameFinished);

    // Past the last level the closing scene is built again.
    manager->nextLevel();
    EXPECT_EQ(manager->getGameStateRecord().getLevel(), 6);
    // 15 children, as in the level 6 row: the player, one Object3D and 13 Obstacles.
    EXPECT_EQ(manager->getScene()->children.size(), 15u);
    manager->update();
    EXPECT_EQ(manager->getGameState(), GameState::GameFinished);
}

TEST_F(Levels, RestartReusesTheCachesAndLevelChangeReleasesThem)
{
    // Weak references only, so that the test keeps nothing alive.
    std::map<std::string, std::weak_ptr<Mesh>> meshes;
    for (const auto& [name, mesh] : manager->getLevel()->getMeshCache())
        meshes[name] = mesh;
    // Level 1 holds three cached meshes and one texture.
    ASSERT_EQ(meshes.size(), 3u);
    ASSERT_EQ(manager->getLevel()->getTextureCache().size(), 1u);
    const std::weak_ptr<Texture> texture = manager->getLevel()->getTextureCache().begin()->second;
    const SceneCreator* builder = manager->getLevel();
    phys::World* world = manager->getScene()->getWorld();
    // Actor and cooked mesh counts are taken now, to check that a restart leaves the world the
    // same size.
    const std::size_t actors = world->actorCount();
    const std::size_t cooked = world->triangleMeshCount();

    // GetCapturedStdout ends the capture, so the log so far is dropped and a fresh capture holds
    // only the restart's output.
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    // The ball is sent below the death height first, so the restart comes from Game Over.
    ballAt({0, -5, 0});
    manager->restartLevel();
    const std::string restartLog = testing::internal::GetCapturedStdout();
    // Neither texture message appears, so the restart neither reloads nor frees the texture.
    EXPECT_EQ(restartLog.find("[Texture] Texture was created"), std::string::npos);
    EXPECT_EQ(restartLog.find("[Texture] Texture with id"), std::string::npos);
    EXPECT_EQ(manager->getLevel(), builder);
    for (const auto& [name, mesh] : manager->getLevel()->getMeshCache())
        EXPECT_EQ(mesh, meshes[name].lock()) << name;
    EXPECT_EQ(manager->getLevel()->getTextureCache().begin()->second, texture.lock());
    EXPECT_EQ(manager->getGameState(), GameState::Playing);
    EXPECT_EQ(manager->getGameStateRecord().getLevel(), 1);
    // Nothing of the old course stays in the world.
    EXPECT_EQ(world->actorCount(), actors);
    EXPECT_EQ(world->triangleMeshCount(), cooked);

    // A level change lets go of the old files before the new ones are read.
    testing::internal::CaptureStdout();
    manager->nextLevel();
    const std::string changeLog = testing::internal::GetCapturedStdout();
    // Capture starts again so that TearDown has one to end.
    testing::internal::CaptureStdout();
    const std::size_t deleted = changeLog.find("[Texture] Texture with id");
    const std::size_t created = changeLog.find("[Texture] Texture was created");
    ASSERT_NE(deleted, std::string::npos);
    ASSERT_NE(created, std::string::npos);
    // The old texture's deletion message comes before the new one's creation message.
    EXPECT_LT(deleted, created);
    // The weak references expired: nothing else still holds level 1's texture or meshes.
    EXPECT_TRUE(texture.expired());
    for (const auto& [name, mesh] : meshes)
        EXPECT_TRUE(mesh.expired()) << name;
    EXPECT_NE(manager->getLevel(), nullptr);
    EXPECT_EQ(manager->getGameStateRecord().getLevel(), 2);
}
