// The ball in a real world: grounding, the contact rules, steering limits,
// jumping and its two bursts.

#include "CourseFixture.h"

#include "game/AnimatedObstacle.h"
#include "game/Object3D.h"
#include "game/Particle.h"
#include "game/ParticleSystem.h"

#include <GLFW/glfw3.h>

namespace {

using tavixtest::CourseTest;
using tavixtest::oneStep;

class PlayerTest : public CourseTest {
protected:
    // The ball resting on a wide slab with the given tag, settled in a state
    // where it gets no push.
    Player* restingBall(const char* tag)
    {
        floor = addBox<Object3D>(glm::vec3(0.0f), glm::vec3(50.0f, 0.5f, 5.0f), tag);
        Player* ball = addPlayer(glm::vec3(0.0f, 0.85f, 0.0f));
        state.setLevelCompleted();
        for (int i = 0; i < 40; ++i)
            frame(oneStep);
        state.setPlaying();
        return ball;
    }

    static ParticleSystem* burst(Player* ball, int index)
    {
        return static_cast<ParticleSystem*>(ball->children[static_cast<std::size_t>(index)]);
    }

    Object3D* floor = nullptr;
};

TEST_F(PlayerTest, OnTheGroundItIsGroundedAfterEveryStepAndLandsOnce)
{
    floor = addBox<Object3D>(glm::vec3(0.0f), glm::vec3(50.0f, 0.5f, 5.0f), "Ground");
    Player* ball = addPlayer(glm::vec3(0.0f, 1.5f, 0.0f));
    ParticleSystem* landing = burst(ball, 1);

    int landings = 0;
    bool wasActive = false;
    for (int i = 0; i < 60; ++i) {
        frame(oneStep);
        if (landing->active && !wasActive)
            ++landings;
        wasActive = landing->active;
    }
    EXPECT_EQ(landings, 1);
    // Rolling along the ground, every step reported the floor.
    for (int i = 0; i < 10; ++i) {
        frame(oneStep);
        EXPECT_TRUE(ball->getWasGrounded());
        EXPECT_FALSE(ball->isGrounded()) << "cleared after every playing step";
    }
    EXPECT_FLOAT_EQ(ball->getSpeed(), 5.0f);
}

TEST_F(PlayerTest, AcceleratorAddsHalfPerStepAndGroundResetsTheSpeed)
{
    Player* ball = restingBall("Accelerator");
    const float before = ball->getSpeed();
    frame(oneStep);      // one step
    frame(3.0 * oneStep); // three steps
    EXPECT_FLOAT_EQ(ball->getSpeed(), before + 0.5f * 4.0f);
    EXPECT_TRUE(ball->getWasGrounded()) << "a pad carries the ball like ground";
    const float fast = ball->getSpeed();
    EXPECT_FLOAT_EQ(ball->getImpulse().x, fast) << "the push follows the speed";

    floor->getActor()->setName("Ground");
    frame(oneStep);
    EXPECT_FLOAT_EQ(ball->getSpeed(), 5.0f);
}

TEST_F(PlayerTest, NeverRollsBackAndSidewaysSpeedIsLimited)
{
    Player* ball = addPlayer(glm::vec3(0.0f, 10.0f, 0.0f));
    phys::Actor* actor = ball->getActor();
    const struct {
        glm::vec3 given;
        glm::vec3 limited;
    } cases[] = {
        {{-4.0f, -1.0f, 10.0f}, {0.0f, -1.0f, 3.0f}},
        {{9.0f, 2.0f, -10.0f}, {5.0f, 2.0f, -3.0f}},
        {{2.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        actor->setLinearVelocity(c.given);
        ball->applyMovement();
        EXPECT_EQ(ball->getVelocity(), c.limited);
        EXPECT_EQ(actor->getLinearVelocity(), c.limited);
    }
}

TEST_F(PlayerTest, SteeringKeysAddSidewaysImpulseAndCancelTogether)
{
    Player* ball = addPlayer(glm::vec3(0.0f, 10.0f, 0.0f));
    const struct {
        bool d, a;
        float z;
    } cases[] = {{true, false, 3.0f}, {false, true, -3.0f}, {true, true, 0.0f}, {false, false, 0.0f}};
    for (const auto& c : cases) {
        Input::holdKey(GLFW_KEY_D, c.d);
        Input::holdKey(GLFW_KEY_A, c.a);
        frame(oneStep);
        EXPECT_FLOAT_EQ(ball->getImpulse().z, c.z);
        EXPECT_FLOAT_EQ(ball->getImpulse().x, 5.0f);
    }
}

TEST_F(PlayerTest, JumpsOnlyFromTheGround)
{
    Player* ball = addPlayer(glm::vec3(0.0f, 10.0f, 0.0f));
    beginFrame(oneStep);
    pressKey(GLFW_KEY_SPACE);
    scene.update();
    frame(oneStep);
    EXPECT_LT(ball->getActor()->getLinearVelocity().y, 0.0f) << "no jump in the air";

    scene.clear();
    ball = restingBall("Ground");
    beginFrame(oneStep);
    pressKey(GLFW_KEY_SPACE);
    scene.update();
    frame(oneStep);
    // 95 / 15 upwards, less one step of gravity.
    EXPECT_NEAR(ball->getActor()->getLinearVelocity().y, 95.0f / 15.0f - 9.81f / 60.0f, 0.05f);
}


// The push, the steering and the speed limits act in every world step, so
// one second of play moves the ball the same way at any frame rate.
TEST_F(PlayerTest, PushAndSteeringFollowTheStepsNotTheFrames)
{
    std::vector<glm::vec3> after;
    for (const int fps : {60, 15, 12, 144, 240}) {
        scene.clear();
        Player* ball = restingBall("Ground");
        const double start = scene.getWorld()->simulatedTime();
        Input::holdKey(GLFW_KEY_D, true);
        for (int i = 0; i < fps; ++i)
            frame(1.0 / fps);
        Input::holdKey(GLFW_KEY_D, false);
        EXPECT_NEAR(scene.getWorld()->simulatedTime() - start, 1.0, 1e-5) << fps << " fps: 60 steps";
        after.push_back(ball->getActor()->getPose().p);
    }
    EXPECT_GT(after[0].x, 4.0f);
    EXPECT_GT(after[0].z, 1.0f);
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_LT(glm::distance(after[i], after[0]), 1e-4f) << "run " << i;
}

// On a fast machine most frames run no step: SPACE in such a frame jumps in
// the next step, once.
TEST_F(PlayerTest, SpaceInAFrameWithoutAStepJumpsInTheNextStep)
{
    Player* ball = restingBall("Ground");
    beginFrame(0.25 / 60.0);
    pressKey(GLFW_KEY_SPACE);
    scene.update();
    EXPECT_LT(ball->getActor()->getLinearVelocity().y, 0.1f) << "no step, no jump yet";
    for (int i = 0; i < 8; ++i)
        frame(0.25 / 60.0);
    EXPECT_NEAR(ball->getActor()->getLinearVelocity().y, 95.0f / 15.0f - 9.81f / 60.0f, 0.05f);
}

// D or A pressed and released within one poll is up again when the steps
// run, yet it steers: in the frame's first step, or in the next step when the
// frame ran none. A frame of many steps steers one step for it.
TEST_F(PlayerTest, ASteeringTapWithinOnePollSteersAStep)
{
    const struct {
        int key;
        float side;
    } keys[] = {{GLFW_KEY_D, 1.0f}, {GLFW_KEY_A, -1.0f}};
    for (const auto& k : keys) {
        for (const double frameTime : {oneStep, 12.0 * oneStep, 0.25 * oneStep}) {
            SCOPED_TRACE(std::to_string(k.key) + " in a frame of " + std::to_string(frameTime * 60.0) + " steps");
            scene.clear();
            Player* ball = restingBall("Ground");
            beginFrame(frameTime);
            pressKey(k.key);
            Input::keyCallback(nullptr, k.key, 0, GLFW_RELEASE, 0);
            scene.update();
            while (ball->getActor()->getLinearVelocity().x < 0.1f && scene.getWorld()->simulatedTime() < 100.0)
                frame(0.25 * oneStep);
            const float side = ball->getActor()->getLinearVelocity().z * k.side;
            EXPECT_GT(side, 0.05f);
            // 3 units of impulse a step at most, on a ball of mass about 5.2.
            EXPECT_LT(side, 0.7f) << "one step of steering, not the frame's";
        }
    }
}

// A long frame lands the ball in one of its later steps: SPACE pressed in it
// jumps from that step, once.
TEST_F(PlayerTest, SpaceJumpsFromTheStepThatLandsWithinALongFrame)
{
    addBox<Object3D>(glm::vec3(0.0f), glm::vec3(50.0f, 0.5f, 5.0f), "Ground");
    Player* ball = addPlayer(glm::vec3(0.0f, 1.0f, 0.0f));
    beginFrame(15.0 * oneStep);
    pressKey(GLFW_KEY_SPACE);
    scene.update();
    const float vy = ball->getActor()->getLinearVelocity().y;
    EXPECT_GT(vy, 3.0f) << "the ball landed after the first step and jumped";
    EXPECT_LT(vy, 95.0f / 15.0f) << "one jump";
    EXPECT_GT(ball->getActor()->getPose().p.y, 1.0f);
}

// SPACE held while falling: the frame whose steps bring the first ground
// contact starts the landing puff and jumps, so the ball leaves again at the
// next step.
TEST_F(PlayerTest, SpaceInTheLandingFrameJumpsAndPuffs)
{
    addBox<Object3D>(glm::vec3(0.0f), glm::vec3(50.0f, 0.5f, 5.0f), "Ground");
    Player* ball = addPlayer(glm::vec3(0.0f, 1.5f, 0.0f));
    ParticleSystem* landing = burst(ball, 1);
    int landedAt = -1;
    int leftAt = -1;
    for (int i = 0; i < 60 && leftAt < 0; ++i) {
        beginFrame(oneStep);
        pressKey(GLFW_KEY_SPACE);
        scene.update();
        if (landing->active && landedAt < 0)
            landedAt = i;
        if (ball->getActor()->getLinearVelocity().y > 3.0f)
            leftAt = i;
    }
    ASSERT_GE(landedAt, 0);
    EXPECT_EQ(leftAt, landedAt + 1);
}

// Off the playing state the grounded flags stay as they are: a ball that
// lands there keeps puffing, a new puff each time the last one has ended.
TEST_F(PlayerTest, LandingOffThePlayingStatePuffsAgainAndAgain)
{
    addBox<Object3D>(glm::vec3(0.0f), glm::vec3(50.0f, 0.5f, 5.0f), "Ground");
    Player* ball = addPlayer(glm::vec3(0.0f, 1.5f, 0.0f));
    ParticleSystem* landing = burst(ball, 1);
    state.setGameFinished();
    // A puff that ends is followed by the next within the same update, so a
    // new puff shows as a particle whose life starts over.
    int puffs = 0;
    float lastLife = 0.0f;
    for (int i = 0; i < 200; ++i) {
        frame(oneStep);
        const float life = landing->particle(0)->life;
        if (landing->active && life > lastLife)
            ++puffs;
        lastLife = life;
    }
    EXPECT_FALSE(ball->getWasGrounded());
    EXPECT_TRUE(ball->isGrounded());
    EXPECT_GE(puffs, 2);
}
TEST_F(PlayerTest, TouchingAnObstacleEndsTheAttemptInAnyState)
{
    Player* ball = restingBall("Ground");
    state.setGameFinished();
    addBox<Object3D>(glm::vec3(0.0f, 0.8f, 0.0f) + glm::vec3(0.0f, 0.0f, 0.75f), glm::vec3(0.5f), "Obstacle");
    frame(oneStep);
    EXPECT_EQ(state.getState(), GameState::GameOver);
    (void)ball;
}

// A block sliding across the ball's path shoves it sideways; tagged as an
// obstacle it ends the attempt.
TEST_F(PlayerTest, KinematicBlockMovingIntoThePathPushesTheBall)
{
    Player* ball = restingBall("Ground");
    state.setLevelCompleted(); // no push of its own
    auto* block = addBox<AnimatedObstacle>(glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.5f), "Ground",
                                           glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.0f, 1.0f, 3.0f), 2.0f);
    block->setMode(AnimatedObstacle::Clamp);
    for (int i = 0; i < 150; ++i)
        frame(oneStep);
    EXPECT_GT(ball->getActor()->getPose().p.z, 0.5f);
    EXPECT_EQ(state.getState(), GameState::LevelCompleted) << "a Ground block is harmless";

    scene.clear();
    ball = restingBall("Ground");
    block = addBox<AnimatedObstacle>(glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.5f), "Obstacle",
                                     glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(0.0f, 1.0f, 3.0f), 2.0f);
    block->setMode(AnimatedObstacle::Clamp);
    state.setLevelCompleted();
    for (int i = 0; i < 150 && state.getState() != GameState::GameOver; ++i)
        frame(oneStep);
    EXPECT_EQ(state.getState(), GameState::GameOver);
}

TEST_F(PlayerTest, DeathBurstsOnceAndStopsTheDrawing)
{
    Player* ball = restingBall("Ground");
    ParticleSystem* death = burst(ball, 0);
    ball->disable();
    EXPECT_FALSE(ball->active);
    EXPECT_TRUE(death->active);
    EXPECT_EQ(death->transform.getPosition(), ball->transform.getPosition());
    const glm::vec3 first = death->particle(0)->position;

    ball->getActor()->setGlobalPose(phys::Pose(glm::vec3(3.0f, 0.8f, 0.0f)));
    frame(oneStep);
    ball->disable();
    EXPECT_EQ(death->particle(0)->position, first + death->particle(0)->velocity)
        << "a second death respawns nothing";
}

} // namespace
