/*
 * Tests how World::step moves the game's ball, whose mass makeBall sets to 15 after creation, and
 * the kinematic slabs. They cover gravity, steps of zero or negative length, rolling inertia,
 * friction and bounce, angular damping and its cap, turning by the spin, impulses held until the
 * step, kinematic targets, and switching back to dynamic. Each case builds its own World. Balls
 * meant to fly freely start high up, or above a world with no floor.
 */
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace {

using namespace physics_test;

// This is the gravity the expected values are built from, so a world with any other gravity fails
// the free-fall checks.
constexpr float kG = 9.81f;

TEST(PhysicsDynamics, FreeFallKeepsGravityAfterTheMassChange)
{
    phys::World world;
    phys::Actor* ball = makeBall(world, {0.0f, 10.0f, 0.0f});
    EXPECT_FLOAT_EQ(ball->getMass(), 15.0f);
    for (int i = 0; i < 10; ++i) {
        world.step(kStep);
    }
    // After 10 steps the velocity is -9.81 × 10 × 0.029167 ≈ -2.861.
    EXPECT_NEAR(ball->getLinearVelocity().y, -kG * 10 * kStep, 1e-3f);
}

TEST(PhysicsDynamics, NoStepForZeroOrNegativeTime)
{
    phys::World world;
    phys::Actor* ball = makeBall(world, {0.0f, 10.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    world.step(0.0f);
    world.step(-kStep);
    // The pose must be unchanged and gravity must not touch the velocity, so both comparisons can
    // be exact.
    EXPECT_EQ(ball->getPose().p, glm::vec3(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(ball->getLinearVelocity(), glm::vec3(1.0f, 0.0f, 0.0f));
}

// A sphere rolling down a slope accelerates with g sin(a) / (1 + I / (m r^2)).
// The ball keeps the inertia of a sphere of density 10 after its mass is set
// to 15, so it rolls almost as fast as it would slide.
TEST(PhysicsDynamics, BallRollsDownASlopeWithTheInertiaFromDensity)
{
    phys::World world;
    const float angle = glm::radians(10.0f);
    const glm::quat tilt = glm::angleAxis(-angle, glm::vec3(0.0f, 0.0f, 1.0f)); // falls towards +x
    makeSlab(world, phys::Pose(glm::vec3(0.0f), tilt), {20.0f, 0.5f, 3.0f});
    const glm::vec3 up = tilt * glm::vec3(0.0f, 1.0f, 0.0f);
    // Placing the ball along the slab's normal at half the thickness plus the radius sets it on
    // the top face.
    phys::Actor* ball = makeBall(world, up * (0.5f + kBallRadius));
    // These first five steps let the ball settle into rolling before v0 is measured.
    for (int i = 0; i < 5; ++i) {
        world.step(kStep);
    }
    const glm::vec3 down = tilt * glm::vec3(1.0f, 0.0f, 0.0f);
    const float v0 = glm::dot(ball->getLinearVelocity(), down);
    const int steps = 30;
    for (int i = 0; i < steps; ++i) {
        world.step(kStep);
    }
    const float a = (glm::dot(ball->getLinearVelocity(), down) - v0) / (steps * kStep);
    // I = 0.4 × density × 4/3 π r^5: with r = 0.3 that gives 0.4 × 10 × 4.18879 × 0.00243 ≈
    // 0.040715.
    const float inertia = 0.4f * 10.0f * 4.0f / 3.0f * glm::pi<float>() * std::pow(kBallRadius, 5.0f);
    // m r^2 = 15 × 0.09 = 1.35, so the divisor is about 1.030 and the expected value is about
    // 1.7035 / 1.030 ≈ 1.654.
    const float expected = kG * std::sin(angle) / (1.0f + inertia / (15.0f * kBallRadius * kBallRadius));
    EXPECT_NEAR(inertia, 0.040715f, 1e-5f);
    EXPECT_NEAR(a, expected, 0.02f * expected);
}

TEST(PhysicsDynamics, SlidingBoxDeceleratesWithFrictionOneHalfAndDoesNotBounce)
{
    phys::World world;
    makeSlab(world, phys::Pose(glm::vec3(0.0f, -0.5f, 0.0f)), {50.0f, 0.5f, 5.0f});
    // A box of half size 0.5 dropped onto a floor whose top is at y = 0 comes to rest with its
    // centre at y = 0.5.
    phys::Actor* box = world.createDynamic(phys::Pose(glm::vec3(0.0f, 1.5f, 0.0f)), phys::Geometry::box(glm::vec3(0.5f)),
                                           glm::vec3(0.0f));
    float highest = 0.0f;
    bool landed = false;
    for (int i = 0; i < 60; ++i) {
        world.step(kStep);
        const float y = box->getPose().p.y;
        // The height is only tracked once the box comes within 0.02 of rest; before that it is
        // still falling from 1.5.
        landed = landed || y < 0.52f;
        if (landed) {
            highest = std::max(highest, y);
        }
    }
    EXPECT_NEAR(highest, 0.5f, 0.01f) << "bounced after landing";

    box->setLinearVelocity({6.0f, 0.0f, 0.0f});
    // The step before v0 is read lets the contact take up the new velocity first.
    world.step(kStep);
    const float v0 = box->getLinearVelocity().x;
    const int steps = 20;
    for (int i = 0; i < steps; ++i) {
        world.step(kStep);
    }
    const float deceleration = (v0 - box->getLinearVelocity().x) / (steps * kStep);
    // With friction 0.5, the slowdown is 0.5g ≈ 4.905. Over the 20 steps (about 0.583 s) the box
    // loses about 2.86 of its speed, so it is still sliding when measured.
    EXPECT_NEAR(deceleration, 0.5f * kG, 0.03f * 0.5f * kG);
}

TEST(PhysicsDynamics, AngularVelocityDampedByHalfPerSecondEachStep)
{
    struct Case {
        float dt;
        float spin;
        float expected;
    };
    // Each case expects spin × (1 − 0.5 dt): with kStep that is 10 × 0.98542 ≈ 9.854. With dt 2.5
    // the factor would be −0.25 and comes out as 0.
    const Case cases[] = {
        {kStep, 10.0f, 10.0f * (1.0f - 0.5f * kStep)},
        {0.035f / 60.0f, 10.0f, 10.0f * (1.0f - 0.5f * 0.035f / 60.0f)},
        {2.5f, 10.0f, 0.0f},           // the factor never turns negative
        {kStep, 500.0f, 100.0f},       // spin is capped at 100 per second
    };
    for (const Case& c : cases) {
        phys::World world;
        phys::Actor* ball = makeBall(world, {0.0f, 100.0f, 0.0f});
        ball->setAngularVelocity({0.0f, 0.0f, c.spin});
        world.step(c.dt);
        // The tolerance grows with the spin, for example 0.05 for a spin of 500.
        EXPECT_NEAR(ball->getAngularVelocity().z, c.expected, 1e-4f * c.spin) << "dt " << c.dt;
    }
}

TEST(PhysicsDynamics, FastBallTurnsByItsWholeSpinInOneStep)
{
    phys::World world;
    phys::Actor* ball = makeBall(world, {0.0f, 100.0f, 0.0f});
    ball->setAngularVelocity({0.0f, 60.0f, 0.0f});
    world.step(kStep);
    // glm::angle gives the rotation held by the quaternion. After a spin of 60 for one step, that
    // is about 60 × 0.029167 = 1.75 radians.
    const float turned = glm::angle(ball->getPose().q);
    EXPECT_NEAR(turned, ball->getAngularVelocity().y * kStep, 1e-3f);
}

TEST(PhysicsDynamics, ImpulseSurvivesALaterVelocityChangeAndLandsOnce)
{
    phys::World world;
    phys::Actor* ball = makeBall(world, {0.0f, 100.0f, 0.0f});
    ball->addImpulse({0.0f, 95.0f, 0.0f});
    ball->setLinearVelocity({1.0f, 0.0f, 0.0f});
    EXPECT_EQ(ball->getLinearVelocity(), glm::vec3(1.0f, 0.0f, 0.0f)); // not applied before the step
    world.step(kStep);
    // The queued impulse is added on top of the velocity set afterwards: 95 / 15 ≈ 6.333, minus
    // 0.286 of gravity, gives about 6.047.
    EXPECT_NEAR(ball->getLinearVelocity().y, 95.0f / 15.0f - kG * kStep, 1e-3f);
    EXPECT_NEAR(ball->getLinearVelocity().x, 1.0f, 1e-5f);
    world.step(kStep);
    // The second step loses only gravity, so the impulse is applied once and never again.
    EXPECT_NEAR(ball->getLinearVelocity().y, 95.0f / 15.0f - 2.0f * kG * kStep, 1e-3f);
}

TEST(PhysicsDynamics, KinematicTargetIsReachedInTheNextStepOnly)
{
    phys::World world;
    phys::Actor* block = makeSlab(world, phys::Pose(glm::vec3(0.0f)), glm::vec3(0.5f));
    const phys::Pose target(glm::vec3(0.1f, 0.2f, 0.0f), glm::angleAxis(0.1f, glm::vec3(0.0f, 1.0f, 0.0f)));
    block->setKinematicTarget(target);
    EXPECT_EQ(block->getPose().p, glm::vec3(0.0f));
    world.step(kStep);
    EXPECT_NEAR(glm::length(block->getPose().p - target.p), 0.0f, 1e-5f);
    // The absolute value is needed because q and −q describe the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(block->getPose().q, target.q)), 1.0f, 1e-5f);
    // The velocity is the step's displacement over kStep: for the x part, 0.1 / 0.029167 ≈ 3.43.
    EXPECT_NEAR(glm::length(block->getLinearVelocity() - target.p / kStep), 0.0f, 1e-3f);

    // Without a new target it stands still.
    world.step(kStep);
    EXPECT_NEAR(glm::length(block->getPose().p - target.p), 0.0f, 1e-5f);
    EXPECT_EQ(block->getLinearVelocity(), glm::vec3(0.0f));
}

TEST(PhysicsDynamics, KinematicBlockMovingIntoTheBallPushesIt)
{
    phys::World world;
    makeSlab(world, phys::Pose(glm::vec3(0.0f, -0.5f, 0.0f)), {20.0f, 0.5f, 5.0f});
    phys::Actor* ball = makeBall(world, {2.0f, kBallRadius, 0.0f});
    phys::Actor* block = makeSlab(world, phys::Pose(glm::vec3(0.0f, 0.5f, 0.0f)), glm::vec3(0.5f));
    const float speed = 3.0f;
    glm::vec3 at(0.0f, 0.5f, 0.0f);
    for (int i = 0; i < 60; ++i) {
        // The block advances 3 × 0.029167 = 0.0875 per step. It starts 1.2 from the ball's
        // surface, so it reaches the ball after about 14 steps.
        at.x += speed * kStep;
        block->setKinematicTarget(phys::Pose(at));
        world.step(kStep);
        // The centres must never come closer than the block's half size plus the radius, less 0.05
        // of allowed overlap.
        EXPECT_GT(ball->getPose().p.x - block->getPose().p.x, 0.5f + kBallRadius - 0.05f) << "step " << i;
    }
    EXPECT_GT(ball->getLinearVelocity().x, 0.9f * speed);
}

TEST(PhysicsDynamics, KinematicSwitchBackRestoresMassAndGravity)
{
    phys::World world;
    phys::Actor* ball = makeBall(world, {0.0f, 10.0f, 0.0f});
    ball->setKinematic(true);
    world.step(kStep);
    EXPECT_EQ(ball->getPose().p.y, 10.0f);
    ball->addImpulse({0.0f, 100.0f, 0.0f}); // ignored by a kinematic actor
    ball->setKinematic(false);
    EXPECT_FLOAT_EQ(ball->getMass(), 15.0f);
    world.step(kStep);
    // Only one step of gravity shows up: the impulse given while kinematic left no trace, and the
    // held pose left no velocity behind.
    EXPECT_NEAR(ball->getLinearVelocity().y, -kG * kStep, 1e-4f);
}

TEST(PhysicsDynamics, ShapeWithoutSizeMakesNoActor)
{
    phys::World world;
    EXPECT_EQ(world.createDynamic(phys::Pose(), phys::Geometry::sphere(0.0f), glm::vec3(0.0f)), nullptr);
    // A NaN in any extent is rejected just like a zero radius, and neither attempt adds to
    // actorCount.
    EXPECT_EQ(world.createDynamic(phys::Pose(), phys::Geometry::box({1.0f, NAN, 1.0f}), glm::vec3(0.0f)), nullptr);
    EXPECT_EQ(world.actorCount(), 0u);
}

} // namespace
