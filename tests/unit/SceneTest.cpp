// The physics world as the game objects see it: the fixed-step loop, contact
// reports, the picking ray and clearing a course. No GL: the objects here are
// Object3Ds without a mesh.

#include "engine/Mesh.h"
#include "engine/Time.h"
#include "game/Object3D.h"
#include "game/Scene.h"
#include "game/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Report {
    Object3D* other;
    glm::vec3 normal;
    bool isFirst;
};

// A course piece that remembers every contact report it hears.
class Probe : public Object3D {
public:
    explicit Probe(bool* deleted = nullptr) : deleted_(deleted) {}
    ~Probe() override
    {
        if (deleted_)
            *deleted_ = true;
    }
    void onContact(Object3D* other, const phys::ContactPair& pairs, bool isFirst) override
    {
        phys::ContactPoint point;
        if (pairs.extractContacts(&point, 1) == 1)
            reports.push_back({other, point.normal, isFirst});
    }
    std::vector<Report> reports;

private:
    bool* deleted_;
};

// Counts its frame updates and its steps; not an Object3D, so the scene
// never deletes it.
class Counter : public Object {
public:
    void update() override { ++updates; }
    void fixedUpdate(float dt) override { stepTimes.push_back(dt); }
    int updates = 0;
    std::vector<float> stepTimes;
};

// The game's clock: every frame moves it on by the frame's real time.
double clockNow = 0.0;

void runFrame(Scene& scene, double frameTime, float scale = 1.0f)
{
    Time::setTimeScale(scale);
    clockNow += frameTime;
    Time::update(clockNow);
    scene.update();
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.initPhysics();
        clockNow = 0.0;
        Time::init(clockNow);
    }
    void TearDown() override
    {
        scene.clear();
        Time::setTimeScale(1.0f);
    }

    Probe* addBox(const glm::vec3& position, const glm::vec3& halfExtents, const char* tag)
    {
        auto* probe = new Probe;
        phys::Actor* actor =
            scene.createDynamicActor(phys::Pose(position), phys::Geometry::box(halfExtents), glm::vec3(0.0f));
        actor->setKinematic(true);
        actor->setName(tag);
        probe->setActor(actor);
        scene.addChild(probe);
        return probe;
    }

    Probe* addBall(const glm::vec3& position)
    {
        auto* probe = new Probe;
        phys::Actor* actor = scene.createDynamicActor(phys::Pose(position), phys::Geometry::sphere(0.3f),
                                                      glm::vec3(0.0f));
        actor->setName("Player");
        actor->setMass(15.0f);
        probe->setActor(actor);
        scene.addChild(probe);
        return probe;
    }

    // Lets a ball dropped just above a slab settle, one step per frame.
    void settle(int frames = 60)
    {
        for (int i = 0; i < frames; ++i)
            runFrame(scene, 1.0 / 60.0);
    }

    Scene scene;
};

struct StepCase {
    const char* what;
    std::vector<double> frameTimes;
    float scale;
    std::vector<int> steps; // in each frame
};

class SceneStepTest : public SceneTest, public ::testing::WithParamInterface<StepCase> {};

// Every frame runs the whole 1/60 s steps of real time that it and the frames
// before it hold, each simulating 1/60 s times the scale and followed by the
// children's step; the children update once per frame.
TEST_P(SceneStepTest, RunsTheWholeStepsThatTheClockHolds)
{
    const StepCase c = GetParam();
    Probe* ball = addBall(glm::vec3(0.0f, 10.0f, 0.0f));
    auto* counter = new Counter;
    scene.addChild(counter);
    const float step = (1.0f / 60.0f) * c.scale;

    int total = 0;
    for (std::size_t i = 0; i < c.frameTimes.size(); ++i) {
        const std::size_t before = counter->stepTimes.size();
        runFrame(scene, c.frameTimes[i], c.scale);
        const int ran = static_cast<int>(counter->stepTimes.size() - before);
        EXPECT_EQ(ran, c.scale > 0.0f ? c.steps[i] : 0) << "frame " << i;
        EXPECT_EQ(counter->updates, static_cast<int>(i) + 1) << "children update whether or not a step ran";
        total += ran;
    }
    for (float dt : counter->stepTimes)
        EXPECT_FLOAT_EQ(dt, step);
    // A free-falling ball gains g x step per step.
    EXPECT_NEAR(ball->getActor()->getLinearVelocity().y, -9.81f * step * static_cast<float>(total), 1e-4f);
    scene.children.pop_back();
    delete counter;
}

const double sixtieth = 1.0 / 60.0;

INSTANTIATE_TEST_SUITE_P(
    Clocks, SceneStepTest,
    ::testing::Values(StepCase{"one step per 1/60 s frame", {sixtieth, sixtieth, sixtieth}, 1.0f, {1, 1, 1}},
                      StepCase{"10 ms frames carry the rest", {0.01, 0.01, 0.01, 0.01}, 1.0f, {0, 1, 0, 1}},
                      // The step due right at the fifth frame comes a moment
                      // later: a step moves a little towards the middle
                      // between two frames.
                      StepCase{"20 ms frames", {0.02, 0.02, 0.02, 0.02, 0.02, 0.02}, 1.0f, {1, 1, 1, 1, 1, 2}},
                      StepCase{"the scale changes the step, not their number",
                               {0.02, 0.02, 0.02, 0.02, 0.02, 0.02}, 1.75f, {1, 1, 1, 1, 1, 2}},
                      StepCase{"end screens", {0.05, 0.01}, 0.035f, {3, 0}},
                      StepCase{"a stall is caught up by 15 steps at most", {1.0, sixtieth}, 1.75f, {15, 1}},
                      StepCase{"time standing still", {0.02, 0.5}, 0.0f, {0, 0}}),
    [](const auto& testCase) {
        std::string name = testCase.param.what;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// The frame times of a steady clock stay exact after hours of play: a clock
// read in single precision would give frames of 0 or 2 steps by then.
TEST_F(SceneTest, ASteadyClockGivesOneStepPerFrameAfterHoursOfPlay)
{
    auto* counter = new Counter;
    scene.addChild(counter);
    const double start = 5.0 * 3600.0;
    Time::init(start);
    for (int frame = 1; frame <= 600; ++frame) {
        Time::update(start + frame / 60.0);
        scene.update();
        ASSERT_EQ(counter->stepTimes.size(), static_cast<std::size_t>(frame)) << "frame " << frame;
    }
    scene.children.pop_back();
    delete counter;
}

// Pushes its actor forward in every update, as the ball does.
class Pusher : public Probe {
public:
    void update() override { getActor()->addImpulse(glm::vec3(5.0f, 0.0f, 0.0f)); }
};

// Frames with time frozen run no step; the pushes asked for in them must not
// pile up and all land at once when time runs again.
TEST_F(SceneTest, PushesAskedForWhileTimeStandsStillDoNotPileUp)
{
    auto* ball = new Pusher;
    phys::Actor* actor =
        scene.createDynamicActor(phys::Pose(glm::vec3(0.0f, 10.0f, 0.0f)), phys::Geometry::sphere(0.3f), glm::vec3(0.0f));
    actor->setMass(15.0f);
    ball->setActor(actor);
    scene.addChild(ball);

    for (int i = 0; i < 100; ++i)
        runFrame(scene, sixtieth, 0.0f);
    runFrame(scene, sixtieth, 1.75f);

    EXPECT_NEAR(actor->getLinearVelocity().x, 5.0f / 15.0f, 1e-4f) << "one frame's push only";
}

TEST_F(SceneTest, BallRestingOnKinematicSlabIsReportedInEveryStep)
{
    Probe* slab = addBox(glm::vec3(0.0f), glm::vec3(5.0f, 0.5f, 5.0f), "Ground");
    Probe* ball = addBall(glm::vec3(0.0f, 0.85f, 0.0f));
    settle();

    for (int steps = 1; steps <= 3; ++steps) {
        ball->reports.clear();
        slab->reports.clear();
        runFrame(scene, steps * sixtieth);
        ASSERT_EQ(ball->reports.size(), static_cast<std::size_t>(steps));
        ASSERT_EQ(slab->reports.size(), static_cast<std::size_t>(steps));
        EXPECT_EQ(ball->reports[0].other, slab);
        EXPECT_EQ(slab->reports[0].other, ball);
    }
    const phys::Pose pose = ball->getActor()->getPose();
    EXPECT_NEAR(pose.p.y, 0.8f, 0.02f);
    EXPECT_LT(glm::length(ball->getActor()->getLinearVelocity()), 0.05f);
}

// Whichever actor the world reports first, the normal seen from the ball
// points up and seen from the floor points down.
TEST_F(SceneTest, ContactNormalSignDependsOnTheSideOfThePair)
{
    auto mesh = Mesh::createBox(5.0f, 0.5f, 5.0f);
    phys::TriangleMeshGeometry* geometry = scene.cookTriangleMesh(mesh);
    auto* meshFloor = new Probe;
    meshFloor->setActor(scene.createStaticMeshActor(phys::Pose(glm::vec3(20.0f, 0.0f, 0.0f)), geometry));
    meshFloor->getActor()->setName("Ground");
    scene.addChild(meshFloor);

    // Ball before slab, slab before ball, ball on the mesh floor.
    Probe* ballFirst = addBall(glm::vec3(0.0f, 0.85f, 0.0f));
    Probe* slabA = addBox(glm::vec3(0.0f), glm::vec3(1.0f, 0.5f, 1.0f), "Ground");
    Probe* slabB = addBox(glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.5f, 1.0f), "Ground");
    Probe* ballSecond = addBall(glm::vec3(10.0f, 0.85f, 0.0f));
    Probe* ballOnMesh = addBall(glm::vec3(20.0f, 0.85f, 0.0f));
    settle(20);

    for (Probe* ball : {ballFirst, ballSecond, ballOnMesh}) {
        ASSERT_FALSE(ball->reports.empty());
        for (const Report& r : ball->reports)
            EXPECT_GT((r.isFirst ? r.normal : -r.normal).y, 0.8f);
    }
    for (Probe* floor : {slabA, slabB, meshFloor}) {
        ASSERT_FALSE(floor->reports.empty());
        for (const Report& r : floor->reports)
            EXPECT_LT((r.isFirst ? r.normal : -r.normal).y, -0.8f);
    }
    // One side of every pair is first, the other second.
    ASSERT_EQ(ballOnMesh->reports.size(), meshFloor->reports.size());
    for (std::size_t i = 0; i < ballOnMesh->reports.size(); ++i)
        EXPECT_NE(ballOnMesh->reports[i].isFirst, meshFloor->reports[i].isFirst);
}

TEST_F(SceneTest, RayHitsTheNearestObjectAndMissesReleasedActors)
{
    Probe* near = addBox(glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(0.5f), "Obstacle");
    Probe* far = addBox(glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(0.5f), "Obstacle");
    phys::World* world = scene.getWorld();
    ASSERT_NE(world, nullptr);

    phys::RaycastHit hit;
    ASSERT_TRUE(world->raycast(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f, hit));
    EXPECT_EQ(static_cast<Object3D*>(hit.actor->getUserData()), near);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    EXPECT_FALSE(world->raycast(glm::vec3(0.0f), glm::vec3(-1.0f, 0.0f, 0.0f), 100.0f, hit));
    EXPECT_FALSE(world->raycast(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f, hit));

    near->releaseActor();
    near->releaseActor(); // a second release does nothing
    ASSERT_TRUE(world->raycast(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f, hit));
    EXPECT_EQ(static_cast<Object3D*>(hit.actor->getUserData()), far);
}

TEST_F(SceneTest, ClearDeletesTheCourseBackToFrontAndFreesWhatTheWorldHeld)
{
    phys::World* world = scene.getWorld();
    const std::size_t actorsBefore = world->actorCount();
    auto mesh = Mesh::createBox(1.0f, 1.0f, 1.0f);

    for (int round = 0; round < 3; ++round) {
        bool firstDeleted = false;
        bool childDeleted = false;
        auto* first = new Probe(&firstDeleted);
        first->setActor(scene.createDynamicActor(phys::Pose(), phys::Geometry::sphere(0.3f), glm::vec3(0.0f)));
        auto* child = new Probe(&childDeleted);
        first->addChild(child);
        scene.addChild(first);
        Counter plain;
        scene.addChild(&plain);
        phys::TriangleMeshGeometry* geometry = scene.cookTriangleMesh(mesh);
        for (int i = 0; i < 2; ++i) {
            auto* piece = new Probe;
            piece->setActor(scene.createStaticMeshActor(phys::Pose(glm::vec3(5.0f * i, -3.0f, 0.0f)), geometry));
            scene.addChild(piece);
        }
        EXPECT_EQ(world->triangleMeshCount(), 1u);

        ::testing::internal::CaptureStdout();
        scene.clear();
        const std::string log = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(log, "(anonymous namespace)::Probe\n(anonymous namespace)::Probe\n"
                       "(anonymous namespace)::Counter\n(anonymous namespace)::Probe\n");
        EXPECT_TRUE(scene.children.empty());
        EXPECT_TRUE(firstDeleted);
        EXPECT_TRUE(childDeleted) << "an object deletes its Object3D children";
        EXPECT_EQ(world->actorCount(), actorsBefore);
        EXPECT_EQ(world->triangleMeshCount(), 0u);
    }
}

// A model that gives the physics nothing to hold is named by its file.
TEST_F(SceneTest, CookingNamesTheModelThatWillNotCollide)
{
    const std::string path = std::string(TAVIX_TEST_DATA_DIR) + "/obj/faces_too_small.obj";
    auto mesh = Mesh::loadObj(path);
    EXPECT_EQ(mesh->source, path);
    ::testing::internal::CaptureStderr();
    phys::TriangleMeshGeometry* geometry = scene.cookTriangleMesh(mesh);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Physics] Triangle mesh '" + path + "' without usable triangles: it will not collide\n");
    EXPECT_EQ(scene.getWorld()->keptTriangles(geometry), 0u);
}

TEST_F(SceneTest, RenderWithoutCameraSaysSoAndDrawsNothing)
{
    ::testing::internal::CaptureStdout();
    scene.render();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Active camera for scene not set\n");
}

} // namespace
