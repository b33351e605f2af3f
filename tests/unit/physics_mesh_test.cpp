#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

struct CookCase {
    const char* name;
    std::vector<std::uint32_t> indices;
    std::size_t kept;
};

// Corners 0 to 3 make a square floor; corner 4 lies on its edge from 0 to 1,
// corner 5 shares corner 0's position.
const CookCase cookCases[] = {
    {"TwoGoodTriangles", {0, 1, 2, 0, 2, 3}, 2},
    {"SameCornerThrice", {0, 1, 2, 0, 0, 0, 3, 3, 3}, 1},
    {"RepeatedCorner", {0, 1, 2, 0, 1, 1, 2, 0, 2}, 1},
    {"RepeatedPosition", {0, 1, 2, 5, 0, 2}, 1},
    {"CornersOnOneLine", {0, 1, 2, 0, 4, 1}, 1},
    {"SameTriangleTwice", {0, 1, 2, 0, 1, 2}, 1},
    {"SameTriangleFromAnotherCorner", {0, 1, 2, 1, 2, 0, 2, 0, 1}, 1},
    {"SameTriangleThroughARepeatedPosition", {0, 1, 2, 5, 1, 2}, 1},
    // The other side of the same triangle is another surface.
    {"SameTriangleTurnedOver", {0, 1, 2, 0, 2, 1}, 2},
    {"OnlyUselessTriangles", {0, 0, 0, 0, 4, 1, 2, 2, 3}, 0},
};

class CookTriangles : public testing::TestWithParam<CookCase> {};

TEST_P(CookTriangles, KeepsEachTriangleWithAnAreaOnce)
{
    const std::vector<glm::vec3> positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, 0}, {-5, 0, -5}};
    phys::World world;
    phys::TriangleMeshGeometry* mesh = world.cookTriangleMesh(positions, GetParam().indices);
    EXPECT_EQ(world.keptTriangles(mesh), GetParam().kept);
    // What is kept still carries the ball.
    phys::Actor* floor = world.createStaticMesh(phys::Pose(), mesh);
    phys::Actor* ball = makeBall(world, {-4.0f, 0.5f, 4.0f});
    for (int i = 0; i < 30; ++i) {
        world.step(kStep);
    }
    if (GetParam().kept > 0) {
        EXPECT_NEAR(ball->getPose().p.y, kBallRadius, 0.02f);
    } else {
        EXPECT_LT(ball->getPose().p.y, 0.0f);
    }
    floor->release();
    world.releaseTriangleMesh(mesh);
}

INSTANTIATE_TEST_SUITE_P(Meshes, CookTriangles, testing::ValuesIn(cookCases),
                         [](const testing::TestParamInfo<CookCase>& row) { return std::string(row.param.name); });

// Corners so far apart that their differences overflow a float. On one
// line, the triangle has no area; off it, the mesh is wider than a float can
// hold, and Bullet would measure its triangles against an infinite box. A
// good triangle beside them does not save the mesh.
struct FarCase {
    const char* name;
    glm::vec3 third;
    const char* said;
};

const FarCase farCases[] = {
    {"CornersOnOneLine", {0.0f, 0.0f, 0.0f}, ""},
    {"CornersOffTheLine", {0.0f, 1.0f, 0.0f},
     "[Physics] Triangle mesh 'objects/far.obj' is wider than a float can hold: it will not collide\n"},
};

class FarCorners : public testing::TestWithParam<FarCase> {};

TEST_P(FarCorners, NeverReachBullet)
{
    const std::vector<glm::vec3> positions = {{-3e38f, 0, 0}, {3e38f, 0, 0}, GetParam().third,
                                              {-5, 0, -5},    {-5, 0, 5},    {5, 0, 5}};
    phys::World world;
    testing::internal::CaptureStderr();
    phys::TriangleMeshGeometry* mesh = world.cookTriangleMesh(positions, {0, 1, 2, 3, 4, 5}, "objects/far.obj");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().said);
    const bool refused = *GetParam().said != '\0';
    EXPECT_EQ(world.keptTriangles(mesh), refused ? 0u : 1u);
    phys::Actor* floor = world.createStaticMesh(phys::Pose(), mesh);
    phys::Actor* ball = makeBall(world, {-4.0f, 0.5f, 4.0f});
    for (int i = 0; i < 30; ++i) {
        world.step(kStep);
    }
    if (refused) {
        EXPECT_LT(ball->getPose().p.y, 0.0f);
    } else {
        EXPECT_NEAR(ball->getPose().p.y, kBallRadius, 0.02f);
    }
    floor->release();
    world.releaseTriangleMesh(mesh);
}

INSTANTIATE_TEST_SUITE_P(Meshes, FarCorners, testing::ValuesIn(farCases),
                         [](const testing::TestParamInfo<FarCase>& row) { return std::string(row.param.name); });

// A model of 100,000 triangles piled on one corner and one real triangle: the
// pile adds nothing to the surface and is left out before Bullet sees it.
TEST(PhysicsMesh, PileOfTrianglesWithoutAreaIsLeftOut)
{
    const std::vector<glm::vec3> positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
    std::vector<std::uint32_t> indices(3 * 100000, 0);
    indices.insert(indices.end(), {0, 1, 2});
    phys::World world;
    EXPECT_EQ(world.keptTriangles(world.cookTriangleMesh(positions, indices)), 1u);
    std::vector<std::uint32_t> same;
    for (int i = 0; i < 100000; ++i) {
        same.insert(same.end(), {0, 1, 2});
    }
    EXPECT_EQ(world.keptTriangles(world.cookTriangleMesh(positions, same)), 1u);
}

// A strip of n triangles, each with corners of its own.
std::vector<glm::vec3> stripPositions(std::size_t n)
{
    std::vector<glm::vec3> positions(n + 2);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        positions[k] = glm::vec3(0.01f * float(k / 2), 0.0f, float(k % 2));
    }
    return positions;
}

std::vector<std::uint32_t> stripIndices(std::size_t n)
{
    std::vector<std::uint32_t> indices(3 * n);
    for (std::size_t t = 0; t < n; ++t) {
        indices[3 * t] = std::uint32_t(t);
        indices[3 * t + 1] = std::uint32_t(t + 1 + t % 2);
        indices[3 * t + 2] = std::uint32_t(t + 2 - t % 2);
    }
    return indices;
}

// Bullet's tree keeps 21 bits of a triangle's number: more triangles would
// make it read outside the mesh. Such a mesh is refused with a line that
// names it; its actor touches nothing and the world goes on.
TEST(PhysicsMesh, MeshLargerThanBulletCanHoldIsRefusedByName)
{
    const std::size_t n = phys::World::kMaxMeshTriangles + 1;
    const std::vector<glm::vec3> positions = stripPositions(n);
    phys::World world;
    testing::internal::CaptureStderr();
    phys::TriangleMeshGeometry* mesh = world.cookTriangleMesh(positions, stripIndices(n), "objects/huge.obj");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "[Physics] Triangle mesh 'objects/huge.obj' has 2097153 triangles, more than the 2097152 one "
                    "mesh can hold: it will not collide\n");
    EXPECT_EQ(world.keptTriangles(mesh), 0u);
    phys::Actor* piece = world.createStaticMesh(phys::Pose(glm::vec3(0.0f, -1.0f, 0.0f)), mesh);
    phys::Actor* ball = makeBall(world, {0.5f, 0.0f, 0.5f});
    for (int i = 0; i < 20; ++i) {
        world.step(kStep);
    }
    EXPECT_LT(ball->getPose().p.y, -1.0f);
    phys::RaycastHit hit;
    EXPECT_FALSE(world.raycast({5.0f, 5.0f, 0.5f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    piece->release();
    world.releaseTriangleMesh(mesh);
    EXPECT_EQ(world.triangleMeshCount(), 0u);
}

// The limit counts the triangles that are kept: a model over it only through
// repeated triangles still collides.
TEST(PhysicsMesh, RepeatedTrianglesDoNotCountTowardsTheLimit)
{
    const std::vector<glm::vec3> positions = stripPositions(10);
    const std::vector<std::uint32_t> ten = stripIndices(10);
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * (phys::World::kMaxMeshTriangles + 10));
    while (indices.size() < 3 * (phys::World::kMaxMeshTriangles + 1)) {
        indices.insert(indices.end(), ten.begin(), ten.end());
    }
    phys::World world;
    EXPECT_EQ(world.keptTriangles(world.cookTriangleMesh(positions, indices)), 10u);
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
