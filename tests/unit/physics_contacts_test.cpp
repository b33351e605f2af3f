/*
 * Tests of contact reporting: a ContactLog attached to each fresh World records every pair the
 * callback reports in a step, and the tests check that resting and rolling contacts are reported
 * once per step with normals that flip with the order of the pair. They also cover the touching
 * distance for box and mesh walls, silence between kinematic and static actors, releasing actors
 * from inside the callback, and the copying limit of extractContacts. Before each step, tests that
 * count pairs clear log.reports, so each count covers that step alone.
 */
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace physics_test;

// Steps until `steps` have run, checking the ball's view of its contact with
// `ground` after the first touch: reported once in every step, all normals up.
void expectTouchingEveryStepFromAbove(phys::World& world, ContactLog& log, phys::Actor* ball, phys::Actor* ground,
                                      int steps)
{
    // Stays false while the ball is still falling, so the steps before the first touch are skipped
    // rather than failed; once set, it never resets.
    bool landed = false;
    for (int i = 0; i < steps; ++i) {
        // Without this the log would pile up over steps, and from the second touching step on,
        // pairsWith would return 2, 3 and so on.
        log.reports.clear();
        world.step(kStep);
        const int pairs = log.pairsWith(ball, ground);
        landed = landed || pairs > 0;
        if (!landed) {
            continue;
        }
        // A failed ASSERT returns from this helper only, so the caller's own checks still run
        // afterwards.
        ASSERT_EQ(pairs, 1) << "step " << i;
        const auto normals = log.normalsSeenFrom(ball, ground);
        ASSERT_FALSE(normals.empty()) << "step " << i;
        for (const glm::vec3& n : normals) {
            // A y above 0.8 allows a normal to lean up to about 37 degrees from straight up.
            EXPECT_GT(n.y, 0.8f) << "step " << i;
        }
    }
    EXPECT_TRUE(landed);
}

TEST(PhysicsContacts, BallDroppedOnSlabComesToRestTouchingInEveryStep)
{
    phys::World world;
    ContactLog log;
    log.attach(world);
    phys::Actor* slab = makeSlab(world, phys::Pose(glm::vec3(0.0f)), {5.0f, 0.5f, 5.0f});
    phys::Actor* ball = makeBall(world, {0.0f, 2.0f, 0.0f});

    expectTouchingEveryStepFromAbove(world, log, ball, slab, 120);

    EXPECT_NEAR(ball->getPose().p.y, 0.5f + kBallRadius, 0.02f);
    // 120 steps of kStep give 3.5 seconds of simulated time for the ball to settle.
    EXPECT_NEAR(glm::length(ball->getLinearVelocity()), 0.0f, 0.01f);
    EXPECT_EQ(slab->getPose().p, glm::vec3(0.0f)); // a kinematic slab is not moved by the ball
}

// The first and second actor of a pair depend on Bullet's bookkeeping: the
// ball must see the ground below it whichever order the actors were made in.
struct GroundCase {
    const char* name;
    bool meshGround;
    bool ballFirst;
};

class PhysicsContactNormal : public ::testing::TestWithParam<GroundCase> {};

TEST_P(PhysicsContactNormal, BallSeesGroundBelowFromEitherSide)
{
    const GroundCase& c = GetParam();
    phys::World world;
    ContactLog log;
    log.attach(world);
    // Creating the ball either before or after the ground swaps which actor the callback reports
    // first; the position is the same in both cases.
    phys::Actor* ball = c.ballFirst ? makeBall(world, {2.5f, 1.0f, 0.5f}) : nullptr;
    // Both grounds have their top at y = 0. The mesh's rows start at z = -0.5, so z = 0.5 is a
    // line shared by two rows of squares, and the ball lands on that edge.
    phys::Actor* ground = c.meshGround ? makeMeshFloor(world, 6, 2, 0.0f, -0.5f)
                                       : makeSlab(world, phys::Pose(glm::vec3(0.0f, -0.5f, 0.0f)), {5.0f, 0.5f, 5.0f});
    ball = ball ? ball : makeBall(world, {2.5f, 1.0f, 0.5f});

    expectTouchingEveryStepFromAbove(world, log, ball, ground, 60);

    // Seen from the ground the same normals point down.
    for (const glm::vec3& n : log.normalsSeenFrom(ground, ball)) {
        // normalsSeenFrom negates a normal when the pair arrives in the other order, so the same
        // report looks downward from here.
        EXPECT_LT(n.y, -0.8f);
    }
    EXPECT_NEAR(ball->getPose().p.y, kBallRadius, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, PhysicsContactNormal,
                         ::testing::Values(GroundCase{"SlabBallFirst", false, true},
                                           GroundCase{"SlabBallLast", false, false},
                                           GroundCase{"MeshBallFirst", true, true},
                                           GroundCase{"MeshBallLast", true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PhysicsContacts, WallNormalPointsAwayFromTheWall)
{
    phys::World world;
    ContactLog log;
    log.attach(world);
    // Floor top at y = 0. The wall's centre at x = 3 and half width 0.5 put its face at x = 2.5.
    makeSlab(world, phys::Pose(glm::vec3(0.0f, -0.5f, 0.0f)), {10.0f, 0.5f, 5.0f});
    phys::Actor* wall = makeSlab(world, phys::Pose(glm::vec3(3.0f, 1.0f, 0.0f)), {0.5f, 1.0f, 5.0f});
    // At 4 per second the ball covers about 4.7 in 40 steps, far more than the 2.2 it needs to
    // reach the wall.
    phys::Actor* ball = makeBall(world, {0.0f, kBallRadius, 0.0f}, {4.0f, 0.0f, 0.0f});

    bool hit = false;
    for (int i = 0; i < 40; ++i) {
        log.reports.clear();
        world.step(kStep);
        for (const glm::vec3& n : log.normalsSeenFrom(ball, wall)) {
            hit = true;
            // Seen from the ball, the way out of the wall is towards -x.
            EXPECT_LT(n.x, -0.9f);
        }
    }
    EXPECT_TRUE(hit);
    // The ball's centre stays within 0.05 of the touching position 2.2, so it neither passes
    // through nor sinks into the wall.
    EXPECT_LT(ball->getPose().p.x, 2.5f - kBallRadius + 0.05f);
}

// A pair counts as touching while the gap between its shapes is below 0.04.
TEST(PhysicsContacts, WallIsReportedWithinReachOnly)
{
    for (const bool meshWall : {false, true}) {
        // The gaps 0 and 0.03 lie below the 0.04 touching distance and 0.05 lies above it, for
        // both kinds of wall.
        for (const float gap : {0.0f, 0.03f, 0.05f}) {
            phys::World world;
            ContactLog log;
            log.attach(world);
            makeSlab(world, phys::Pose(glm::vec3(0.0f, -0.5f, 0.0f)), {5.0f, 0.5f, 5.0f});
            const float x = kBallRadius + gap; // the wall's face
            phys::Actor* wall = nullptr;
            if (meshWall) {
                const std::vector<glm::vec3> corners = {{x, -1, -5}, {x, 3, -5}, {x, 3, 5}, {x, -1, 5}};
                wall = world.createStaticMesh(phys::Pose(), world.cookTriangleMesh(corners, {0, 2, 1, 0, 3, 2}));
            } else {
                // A box centred half its width beyond x puts its near face exactly at x, the same
                // plane as the mesh wall.
                wall = makeSlab(world, phys::Pose(glm::vec3(x + 0.5f, 1.0f, 0.0f)), {0.5f, 1.0f, 5.0f});
            }
            phys::Actor* ball = makeBall(world, {0.0f, kBallRadius, 0.0f});
            int touching = 0;
            for (int i = 0; i < 10; ++i) {
                log.reports.clear();
                world.step(kStep);
                touching += log.pairsWith(ball, wall);
                for (const Report& r : log.reports) {
                    if (r.first == wall || r.second == wall) {
                        // The reported separation is the gap itself: for a gap of 0.03 it must
                        // come out between 0.029 and 0.031.
                        EXPECT_NEAR(r.points.front().separation, gap, 1e-3f);
                    }
                }
            }
            // Touching means a report in every one of the 10 steps; out of reach means none at
            // all.
            EXPECT_EQ(touching, gap < 0.04f ? 10 : 0) << (meshWall ? "mesh" : "box") << " gap " << gap;
        }
    }
}

TEST(PhysicsContacts, NoReportsBetweenKinematicAndStaticActors)
{
    phys::World world;
    ContactLog log;
    log.attach(world);
    makeMeshFloor(world, 4, 4, -2.0f, -2.0f);
    makeSlab(world, phys::Pose(glm::vec3(0.0f)), {1.0f, 0.5f, 1.0f});
    // These two kinematic slabs overlap by 1.5 along x, yet neither they nor the static floor
    // produce any reports.
    makeSlab(world, phys::Pose(glm::vec3(0.5f, 0.0f, 0.0f)), {1.0f, 0.5f, 1.0f});
    for (int i = 0; i < 5; ++i) {
        world.step(kStep);
    }
    EXPECT_TRUE(log.reports.empty());
}

TEST(PhysicsContacts, ActorsReleasedInsideTheCallbackAreFreedAfterTheReports)
{
    phys::World world;
    // The ball rests on two slabs at once, so one step reports it twice.
    phys::Actor* left = makeSlab(world, phys::Pose(glm::vec3(-1.0f, -0.5f, 0.0f)), {1.0f, 0.5f, 1.0f});
    phys::Actor* right = makeSlab(world, phys::Pose(glm::vec3(1.0f, -0.5f, 0.0f)), {1.0f, 0.5f, 1.0f});
    phys::Actor* ball = makeBall(world, {0.0f, kBallRadius, 0.0f});
    int calls = 0;
    world.setContactCallback([&](phys::Actor* a, phys::Actor* b, const phys::ContactPair&) {
        ++calls;
        // A game object dies on its first contact and takes its actor along;
        // a second release of the same actor is ignored.
        phys::Actor* other = a == ball ? b : a;
        // Releasing the same actor twice has to leave the count the same as releasing it once.
        ball->release();
        ball->release();
        other->release();
        // The count drops at once, inside the callback, even though the step is still delivering
        // reports.
        EXPECT_EQ(world.actorCount(), 1u);
    });
    world.step(kStep);
    // The ball touches both slabs, but once it is released during the first report, its second
    // pair is not delivered.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world.actorCount(), 1u);

    // The world goes on with the remaining slab.
    world.setContactCallback(nullptr);
    world.step(kStep);
    phys::RaycastHit hit;
    // Either slab may have been the one released, so the ray is cast over both; the || stops at
    // the first hit, and hit keeps that result.
    ASSERT_TRUE(world.raycast({-1.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, hit) ||
                world.raycast({1.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, hit));
    EXPECT_TRUE(hit.actor == left || hit.actor == right);
}

TEST(PhysicsContacts, ExtractContactsCopiesAtMostTheCapacity)
{
    phys::ContactPair pair;
    pair.points.resize(3);
    pair.points[1].separation = -0.25f;
    phys::ContactPoint out[2];
    // With 3 points and room for 2, it copies the first two in order, which is why out[1] holds
    // the -0.25 set on points[1].
    EXPECT_EQ(pair.extractContacts(out, 2), 2u);
    EXPECT_EQ(out[1].separation, -0.25f);
    EXPECT_EQ(pair.extractContacts(out, 0), 0u);
    // A pair with no points copies nothing, whatever the capacity.
    EXPECT_EQ(phys::ContactPair{}.extractContacts(out, 2), 0u);
}

} // namespace
