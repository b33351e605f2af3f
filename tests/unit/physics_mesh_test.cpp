#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace physics_test;

// The ball rolls across many triangle edges (along x, and diagonally through
// the squares) without leaving the floor.
TEST(PhysicsMesh, BallRollsOverTriangleEdgesWithoutHopping)
{
    for (const float speed : {5.0f, 15.0f, 30.0f}) {
        phys::World world;
        ContactLog log;
        log.attach(world);
        phys::Actor* floor = makeMeshFloor(world, 120, 20, -2.0f, -10.0f);
        phys::Actor* ball = makeBall(world, {0.0f, kBallRadius, 0.37f}, {speed, 0.0f, 0.05f * speed});
        float highest = 0.0f;
        float fastestUp = 0.0f;
        int stepsWithoutContact = 0;
        for (int i = 0; i < 100 && ball->getPose().p.x < 110.0f; ++i) {
            log.reports.clear();
            world.step(kStep);
            highest = std::max(highest, ball->getPose().p.y);
            fastestUp = std::max(fastestUp, ball->getLinearVelocity().y);
            stepsWithoutContact += log.pairsWith(ball, floor) == 0;
        }
        EXPECT_LT(highest, kBallRadius + 0.01f) << "speed " << speed;
        EXPECT_LT(fastestUp, 0.05f) << "speed " << speed;
        EXPECT_EQ(stepsWithoutContact, 0) << "speed " << speed;
        EXPECT_GT(ball->getPose().p.x, 0.5f * speed) << "speed " << speed;
    }
}

TEST(PhysicsMesh, BallRollsOffTheMeshEdgeAndFalls)
{
    phys::World world;
    makeMeshFloor(world, 4, 4, -2.0f, -2.0f);
    phys::Actor* ball = makeBall(world, {0.0f, kBallRadius, 0.0f}, {4.0f, 0.0f, 0.0f});
    for (int i = 0; i < 40; ++i) {
        world.step(kStep);
    }
    EXPECT_LT(ball->getPose().p.y, -1.0f);
}

TEST(PhysicsMesh, MovedStaticMeshCarriesItsCollision)
{
    phys::World world;
    phys::Actor* floor = makeMeshFloor(world, 4, 4, -2.0f, -2.0f);
    floor->setGlobalPose(phys::Pose(glm::vec3(0.0f, -3.0f, 0.0f)));
    phys::Actor* ball = makeBall(world, {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 60; ++i) {
        world.step(kStep);
    }
    EXPECT_NEAR(ball->getPose().p.y, -3.0f + kBallRadius, 0.02f);
    phys::RaycastHit hit;
    ASSERT_TRUE(world.raycast({1.0f, 5.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    EXPECT_EQ(hit.actor, floor);
    EXPECT_NEAR(hit.position.y, -3.0f, 1e-4f);
}

TEST(PhysicsMesh, TrianglesWithMissingCornersAreDropped)
{
    phys::World world;
    const std::vector<glm::vec3> positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    // One good triangle, one pointing past the vertices, and a stray index.
    phys::TriangleMeshGeometry* mesh = world.cookTriangleMesh(positions, {0, 1, 2, 0, 2, 9, 3});
    phys::Actor* floor = world.createStaticMesh(phys::Pose(), mesh);
    phys::RaycastHit hit;
    EXPECT_TRUE(world.raycast({-1.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, 5.0f, hit));  // in triangle 0 1 2
    EXPECT_FALSE(world.raycast({1.0f, 1.0f, -1.0f}, {0.0f, -1.0f, 0.0f}, 5.0f, hit)); // in the dropped one
    floor->release();
    world.releaseTriangleMesh(mesh);
    EXPECT_EQ(world.triangleMeshCount(), 0u);
}

TEST(PhysicsMesh, EmptyOrMissingGeometryGivesAnActorThatTouchesNothing)
{
    phys::World world;
    phys::TriangleMeshGeometry* empty = world.cookTriangleMesh({}, {});
    ASSERT_NE(empty, nullptr);
    phys::Actor* a = world.createStaticMesh(phys::Pose(), empty);
    phys::Actor* b = world.createStaticMesh(phys::Pose(), nullptr);
    a->setName("Ground");
    phys::Actor* ball = makeBall(world, {0.0f, 1.0f, 0.0f});
    for (int i = 0; i < 20; ++i) {
        world.step(kStep);
    }
    EXPECT_LT(ball->getPose().p.y, 0.0f);
    a->setGlobalPose(phys::Pose(glm::vec3(1.0f)));
    a->release();
    b->release();
    world.releaseTriangleMesh(empty);
    EXPECT_EQ(world.actorCount(), 1u);
    EXPECT_EQ(world.triangleMeshCount(), 0u);
}

} // namespace
