/*
 * Exercises the phys::World facade through helpers from physics_fixture.h. Raycasts are checked
 * for nearest-hit choice, starting inside shapes, mesh facing, kinematic targets and degenerate
 * input. Further tests cover actor kind, names and user data, the pose matrix layout, and the
 * reference-counted lifetime of cooked triangle meshes up to world destruction.
 */
#include "physics_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace physics_test;

const glm::vec3 kAlongX(1.0f, 0.0f, 0.0f);

TEST(PhysicsRaycast, NearestActorIsHitWhetherOrNotItCarriesUserData)
{
    phys::World world;
    int gameObject = 0;
    // The slab's size acts as half-extents: its face nearest the origin is at 10 - 1 = 9, which is
    // the distance expected once the ball is gone.
    phys::Actor* far = makeSlab(world, phys::Pose(glm::vec3(10.0f, 0.0f, 0.0f)), glm::vec3(1.0f));
    far->setUserData(&gameObject);
    phys::Actor* nearBall = makeBall(world, {5.0f, 0.0f, 0.0f});

    phys::RaycastHit hit;
    // The ball at x = 5 is hit on its near surface, so distance and hit x are both 5 -
    // kBallRadius, and the normal faces back along -x.
    ASSERT_TRUE(world.raycast(glm::vec3(0.0f), kAlongX, 100.0f, hit));
    EXPECT_EQ(hit.actor, nearBall);
    EXPECT_EQ(hit.actor->getUserData(), nullptr);
    EXPECT_NEAR(hit.distance, 5.0f - kBallRadius, 1e-3f);
    EXPECT_NEAR(hit.position.x, 5.0f - kBallRadius, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

    // Out of reach, and a miss to the side.
    EXPECT_FALSE(world.raycast(glm::vec3(0.0f), kAlongX, 4.0f, hit));
    EXPECT_FALSE(world.raycast(glm::vec3(0.0f), {0.0f, 1.0f, 0.0f}, 100.0f, hit));

    // A released actor no longer blocks the ray.
    nearBall->release();
    ASSERT_TRUE(world.raycast(glm::vec3(0.0f), kAlongX, 100.0f, hit));
    EXPECT_EQ(hit.actor, far);
    EXPECT_EQ(hit.actor->getUserData(), &gameObject);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

TEST(PhysicsRaycast, RayStartingInsideABoxOrBallIsBlockedAtOnce)
{
    phys::World world;
    phys::Actor* box = makeSlab(world, phys::Pose(glm::vec3(0.0f), glm::angleAxis(0.5f, glm::vec3(0, 1, 0))),
                                {2.0f, 1.0f, 2.0f});
    phys::Actor* ball = makeBall(world, {10.0f, 0.0f, 0.0f});
    phys::RaycastHit hit;
    // The start point lies inside the rotated box, so the hit comes at distance 0 and the normal
    // is the reversed ray direction.
    ASSERT_TRUE(world.raycast({0.5f, 0.5f, 0.0f}, kAlongX, 100.0f, hit));
    EXPECT_EQ(hit.actor, box);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal, -kAlongX);
    ASSERT_TRUE(world.raycast({10.1f, 0.0f, 0.0f}, -kAlongX, 100.0f, hit));
    EXPECT_EQ(hit.actor, ball);
    EXPECT_EQ(hit.distance, 0.0f);
    // Just outside the ball the ray goes on to the box.
    ASSERT_TRUE(world.raycast({10.0f, 0.0f, 0.31f}, -kAlongX, 100.0f, hit));
    EXPECT_EQ(hit.actor, box);
    EXPECT_GT(hit.distance, 5.0f);
}

TEST(PhysicsRaycast, MeshTrianglesAreHitFromTheFrontOnly)
{
    phys::World world;
    phys::Actor* floor = makeMeshFloor(world, 2, 2, -1.0f, -1.0f);
    phys::RaycastHit hit;
    // The floor lies at y = 0, so a downward ray from y = 3 hits at distance 3 with an upward
    // normal.
    ASSERT_TRUE(world.raycast({0.2f, 3.0f, 0.3f}, {0.0f, -1.0f, 0.0f}, 10.0f, hit));
    EXPECT_EQ(hit.actor, floor);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // The same floor seen from below is missed, so triangle back faces do not block rays.
    EXPECT_FALSE(world.raycast({0.2f, -3.0f, 0.3f}, {0.0f, 1.0f, 0.0f}, 10.0f, hit));
}

TEST(PhysicsRaycast, KinematicActorIsHitWhereItsTargetTookIt)
{
    phys::World world;
    phys::Actor* block = makeSlab(world, phys::Pose(glm::vec3(0.0f)), glm::vec3(0.5f));
    block->setKinematicTarget(phys::Pose(glm::vec3(0.0f, 0.0f, 3.0f)));
    // The target is only taken up by a step; the rays then find the block at z = 3 and no longer
    // at z = 0.
    world.step(kStep);
    phys::RaycastHit hit;
    EXPECT_FALSE(world.raycast({-5.0f, 0.0f, 0.0f}, kAlongX, 10.0f, hit));
    ASSERT_TRUE(world.raycast({-5.0f, 0.0f, 3.0f}, kAlongX, 10.0f, hit));
    EXPECT_EQ(hit.actor, block);
}

TEST(PhysicsRaycast, DegenerateRaysMissQuietly)
{
    phys::World world;
    makeSlab(world, phys::Pose(glm::vec3(0.0f)), glm::vec3(10.0f));
    phys::RaycastHit hit;
    // A zero direction, a zero maximum distance and a NaN origin must each return false rather
    // than report a hit.
    EXPECT_FALSE(world.raycast({0.0f, 20.0f, 0.0f}, glm::vec3(0.0f), 100.0f, hit));
    EXPECT_FALSE(world.raycast({0.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.0f, hit));
    EXPECT_FALSE(world.raycast({NAN, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, hit));
}

TEST(PhysicsWorld, ActorsKeepNamesUserDataAndKind)
{
    phys::World world;
    phys::Actor* ball = makeBall(world, glm::vec3(0.0f));
    phys::Actor* floor = makeMeshFloor(world, 1, 1, 0.0f, 0.0f);
    EXPECT_EQ(ball->kind(), phys::Actor::Kind::Dynamic);
    EXPECT_EQ(floor->kind(), phys::Actor::Kind::Static);
    EXPECT_EQ(ball->getName(), "Player");
    ball->setName("Accelerator");
    EXPECT_EQ(ball->getName(), "Accelerator");
    EXPECT_EQ(floor->getUserData(), nullptr);

    // Static actors ignore the dynamic-only calls.
    floor->setKinematic(true);
    floor->setMass(3.0f);
    floor->setLinearVelocity(kAlongX);
    EXPECT_FALSE(floor->isKinematic());
    EXPECT_EQ(floor->getLinearVelocity(), glm::vec3(0.0f));
}

TEST(PhysicsWorld, PoseComesBackAsMatrixWithTranslationInColumnThree)
{
    phys::World world;
    const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f)));
    phys::Actor* block = makeSlab(world, phys::Pose(glm::vec3(1.0f, 2.0f, 3.0f), turn), glm::vec3(1.0f));
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)) * glm::mat4_cast(turn);
    const glm::mat4 pose = block->getGlobalPose();
    // glm is column-major, so pose[c][r] is column c, row r, and the translation lies in column 3.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(pose[c][r], expected[c][r], 1e-5f) << c << "," << r;
        }
    }
}

TEST(PhysicsWorld, ReleasingActorsAndMeshesReturnsTheCountsToZero)
{
    phys::World world;
    const Grid g = floorGrid(3, 3, 0.0f, 0.0f);
    phys::TriangleMeshGeometry* mesh = world.cookTriangleMesh(g.positions, g.indices);
    phys::Actor* pieceA = world.createStaticMesh(phys::Pose(), mesh);
    phys::Actor* pieceB = world.createStaticMesh(phys::Pose(glm::vec3(5.0f, 0.0f, 0.0f)), mesh);
    phys::Actor* ball = makeBall(world, glm::vec3(1.0f));
    phys::Actor* slab = makeSlab(world, phys::Pose(), glm::vec3(1.0f));
    EXPECT_EQ(world.actorCount(), 4u);
    EXPECT_EQ(world.triangleMeshCount(), 1u);

    // A mesh given back while pieces stand on it lives until the last one goes.
    world.releaseTriangleMesh(mesh);
    world.releaseTriangleMesh(mesh);
    pieceA->release();
    EXPECT_EQ(world.triangleMeshCount(), 1u);
    // Stepping while one actor still holds the mesh must work.
    world.step(kStep);
    pieceB->release();
    EXPECT_EQ(world.triangleMeshCount(), 0u);

    ball->release();
    slab->release();
    EXPECT_EQ(world.actorCount(), 0u);
    // A step on a world with no actors left must also work.
    world.step(kStep);
}

TEST(PhysicsWorld, DestroyingTheWorldReleasesWhatIsLeft)
{
    // Run under the sanitizers this shows no leak and no double release.
    auto world = std::make_unique<phys::World>();
    const Grid g = floorGrid(2, 2, 0.0f, 0.0f);
    phys::TriangleMeshGeometry* kept = world->cookTriangleMesh(g.positions, g.indices);
    EXPECT_NE(world->createStaticMesh(phys::Pose(), kept), nullptr);
    // This second mesh is never used or released, so the world's destructor has to free it
    // together with the remaining actors.
    EXPECT_NE(world->cookTriangleMesh(g.positions, g.indices), nullptr);
    makeBall(*world, glm::vec3(1.0f));
    world->step(kStep);
    world.reset();
    SUCCEED();
}

} // namespace
