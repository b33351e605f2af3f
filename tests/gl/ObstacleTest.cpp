// Obstacles in a real world: clicks, hover colours, accelerator pads, the
// sliding motion and the swipe that starts a waiting block.

#include "CourseFixture.h"

#include "game/AcceleratorObstacle.h"
#include "game/AnimatedObstacle.h"
#include "game/ClickObstacle.h"
#include "game/Obstacle.h"
#include "game/OscillatingObject.h"
#include "game/SwipeObstacle.h"

#include <cctype>
#include <string>

namespace {

using tavixtest::CourseTest;

// Test names from the cases' descriptions.
template <class Info>
std::string caseName(const Info& info)
{
    // googletest only accepts letters, digits and underscores in parameter names, so each other
    // character becomes '_'. For example, "ping-pong wraps to the way out" becomes
    // "ping_pong_wraps_to_the_way_out".
    std::string name = info.param.what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Red is the resting colour of a clickable obstacle, and green is its colour while hovered.
const glm::vec3 red(1.0f, 0.0f, 0.0f);
const glm::vec3 green(0.0f, 1.0f, 0.0f);

class ObstacleTest : public CourseTest {
protected:
    // Where the actor stands once the world has taken one step.
    glm::vec3 actorPositionAfterStep(Object3D* piece)
    {
        // The position is read only after one world step of 1/60 s, the point at which the tests
        // expect the actor to stand where the motion put it.
        scene.getWorld()->step(1.0f / 60.0f);
        return piece->getActor()->getPose().p;
    }

    bool rayHits(Object3D* expected)
    {
        phys::RaycastHit hit;
        // The ray starts at z = -10 and runs 100 units along +z, through the origin. When nothing
        // is hit, the check passes only if no object was expected.
        if (!scene.getWorld()->raycast(glm::vec3(0.0f, 0.0f, -10.0f), glm::vec3(0.0f, 0.0f, 1.0f), 100.0f, hit))
            return expected == nullptr;
        // The cast assumes every actor the ray can hit carries its Object3D as user data.
        return static_cast<Object3D*>(hit.actor->getUserData()) == expected;
    }
};

TEST_F(ObstacleTest, ClickObstacleIsRedGreenUnderTheCursorAndVanishesOnClick)
{
    auto* wall = addBox<ClickObstacle>(glm::vec3(0.0f), glm::vec3(0.5f), "Obstacle");
    auto* behind = addBox<Object3D>(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.5f), "Ground");
    const std::size_t actors = scene.getWorld()->actorCount();
    // The click obstacle's own name, not the actor's "Obstacle" tag, is what getName returns.
    EXPECT_EQ(wall->getName(), "Destroy");

    frame(0.01f);
    EXPECT_EQ(wall->getMaterial().diffuseColor, red);
    wall->onHover();
    EXPECT_EQ(wall->getMaterial().diffuseColor, green);
    // A hover lasts for one frame only: the next frame's update turns the colour back to red.
    frame(0.01f);
    EXPECT_EQ(wall->getMaterial().diffuseColor, red);
    EXPECT_TRUE(rayHits(wall));

    wall->onClick();
    EXPECT_FALSE(wall->active);
    EXPECT_EQ(wall->getActor(), nullptr);
    // A click releases the actor from the world, so exactly one actor fewer remains.
    EXPECT_EQ(scene.getWorld()->actorCount(), actors - 1);
    EXPECT_TRUE(rayHits(behind)) << "the ray passes where the wall stood";
    // A second click, with no actor left to release, must pass without error.
    wall->onClick(); // nothing left to release
}

TEST_F(ObstacleTest, AcceleratorTurnsIntoAPadOnClick)
{
    auto* pad = addBox<AcceleratorObstacle>(glm::vec3(0.0f), glm::vec3(0.5f), "Ground");
    frame(0.01f);
    EXPECT_EQ(pad->getMaterial().diffuseColor, glm::vec3(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(pad->getName(), "Activate Acceleration!");
    pad->onHover();
    EXPECT_EQ(pad->getMaterial().diffuseColor, glm::vec3(0.2f, 0.5f, 0.2f));

    // A click on the pad changes the actor's tag to "Accelerator", makes the colour bright green
    // and clears the displayed name.
    pad->onClick();
    EXPECT_EQ(pad->getActor()->getName(), "Accelerator");
    EXPECT_EQ(pad->getMaterial().diffuseColor, glm::vec3(0.2f, 0.8f, 0.2f));
    EXPECT_EQ(pad->getName(), "");
    EXPECT_TRUE(pad->active) << "a pad stays solid and drawn";
    pad->onHover();
    frame(0.01f);
    // Once activated, the pad ignores hover: the colour stays bright green through a hover and a
    // frame.
    EXPECT_EQ(pad->getMaterial().diffuseColor, glm::vec3(0.2f, 0.8f, 0.2f));
}

TEST_F(ObstacleTest, AcceleratorBuiltBrightGreenCountsAsActivatedButKeepsItsTag)
{
    // The bright green material alone marks the pad as activated. Its name is empty and hover
    // changes nothing, but no click took place, so the actor keeps its "Ground" tag.
    auto* pad = new AcceleratorObstacle(Mesh::createBox(1, 1, 1), glm::mat4(1.0f), objectShader.get(),
                                        Material(glm::vec3(0.2f, 0.8f, 0.2f), glm::vec3(0.5f), 4.0f));
    phys::Actor* actor = scene.createDynamicActor(phys::Pose(), phys::Geometry::box(glm::vec3(1.0f)), glm::vec3(0.0f));
    pad->setActor(actor);
    actor->setName("Ground");
    actor->setKinematic(true);
    scene.addChild(pad);
    EXPECT_EQ(pad->getName(), "");
    pad->onHover();
    pad->update();
    EXPECT_EQ(pad->getMaterial().diffuseColor, glm::vec3(0.2f, 0.8f, 0.2f));
    EXPECT_EQ(actor->getName(), "Ground");
}

TEST_F(ObstacleTest, PlainObstacleNeverUpdatesItsChildren)
{
    // Counts updates so the test can show that a plain Obstacle's frame never reaches its
    // children.
    struct Counter : Object {
        void update() override { ++updates; }
        int updates = 0;
    } counter;
    auto* obstacle = addBox<Obstacle>(glm::vec3(0.0f), glm::vec3(0.5f), "Obstacle");
    obstacle->addChild(&counter);
    frame(0.01f);
    EXPECT_EQ(counter.updates, 0);
    // The counter is a stack object, so it is removed before the obstacle is cleared with the
    // scene.
    obstacle->children.clear();
}

// One motion case. In the descriptions below, mode 0 clamps, 1 loops and 2 ping-pongs. startOffset
// is a fraction of duration, phaseAfter is the phase expected after animate, and t is the expected
// fraction of the way from start to end.
struct MotionCase {
    const char* what;
    int mode;
    float duration;
    float startOffset;
    float frameTime;
    float phaseAfter;
    float t;
};

class AnimatedObstacleTest : public ObstacleTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(AnimatedObstacleTest, PhaseWrapsAndPositionFollowsTheMode)
{
    const MotionCase c = GetParam();
    const glm::vec3 start(0.0f, 0.0f, -3.0f);
    const glm::vec3 end(4.0f, 0.0f, 3.0f);
    auto* block = addBox<AnimatedObstacle>(start, glm::vec3(0.5f), "Obstacle", start, end, c.duration);
    block->setMode(c.mode);
    block->setStartOffset(c.startOffset);
    // The start offset scales by the duration: an offset of 0.4 with a duration of 4 s gives a
    // phase of 1.6.
    EXPECT_FLOAT_EQ(block->getPhase(), c.duration * c.startOffset);

    block->animate(c.frameTime);
    EXPECT_NEAR(block->getPhase(), c.phaseAfter, 1e-5f);
    // Case trace for a loop of 2 s with offset 1.25: the phase is 2.5, wraps to 0.5, and t = 0.25.
    // For a ping-pong of 1 s at a phase of 1.25, the block is on the way back, so t = 2 - 1.25 =
    // 0.75. At exactly 2.0 it has come home, so t = 0.
    const glm::vec3 expected = start * (1.0f - c.t) + end * c.t;
    const glm::vec3 actual = actorPositionAfterStep(block);
    // Only x and z are compared; start and end both lie at y = 0.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnimatedObstacleTest,
    ::testing::Values(MotionCase{"clamp rests at the end", 0, 2.0f, 0.0f, 3.0f, 2.0f, 1.0f},
                      MotionCase{"loop starts over", 1, 2.0f, 1.25f, 0.0f, 0.5f, 0.25f},
                      MotionCase{"ping-pong on the way back", 2, 1.0f, 1.25f, 0.0f, 1.25f, 0.75f},
                      MotionCase{"ping-pong wraps to the way out", 2, 1.0f, 2.3f, 0.0f, 0.3f, 0.3f},
                      MotionCase{"ping-pong exactly at the bound", 2, 1.0f, 2.0f, 0.0f, 2.0f, 0.0f},
                      MotionCase{"start offset of 0.4 of 4 s", 1, 4.0f, 0.4f, 0.0f, 1.6f, 0.4f},
                      MotionCase{"running adds the step's time", 1, 4.0f, 0.0f, 1.0f, 1.0f, 0.25f}),
    [](const auto& testCase) { return caseName(testCase); });

// Moving pieces advance with the world's steps, so they keep time with the
// ball whatever the frame rate: a second of frames is a second of motion.
TEST_F(ObstacleTest, MotionKeepsTimeWithTheWorldAtEveryFrameRate)
{
    // Each rate runs one second of frames at a time scale of 1.75. This should give a phase of
    // 1.75 of the 4 s duration, so z = 4 × 1.75 / 4 = 1.75 at every rate.
    for (const int fps : {60, 15, 144, 240}) {
        const glm::vec3 start(0.0f), end(0.0f, 0.0f, 4.0f);
        auto* block = addBox<AnimatedObstacle>(start, glm::vec3(0.5f), "Obstacle", start, end, 4.0f);
        for (int i = 0; i < fps; ++i)
            frame(1.0 / fps, 1.75f);
        EXPECT_NEAR(block->getPhase(), 1.75f, 1e-4f) << fps << " fps";
        EXPECT_NEAR(actorPositionAfterStep(block).z, 1.75f, 1e-3f) << fps << " fps";
        // Clearing between rates gives each block a fresh scene, so the blocks do not pile up.
        scene.clear();
    }
}

TEST_F(ObstacleTest, ClicksToggleOnlyClickableObstacles)
{
    const glm::vec3 start(0.0f), end(0.0f, 0.0f, 4.0f);
    auto* clickable = addBox<AnimatedObstacle>(start, glm::vec3(0.5f), "Obstacle", start, end, 2.0f);
    auto* fixed = addBox<AnimatedObstacle>(start + glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(0.5f), "Obstacle", start,
                                           end, 2.0f);
    // The second block sits 5 units to the side and is made unclickable, so hover and click must
    // leave its colour and its motion alone.
    fixed->setClickable(false);

    frame(0.01f);
    EXPECT_EQ(clickable->getMaterial().diffuseColor, red);
    clickable->onHover();
    EXPECT_EQ(clickable->getMaterial().diffuseColor, green);
    clickable->onClick();
    EXPECT_FALSE(clickable->isRunning());
    // While stopped, a half-second frame must leave the phase exactly where the click froze it.
    const float stoppedAt = clickable->getPhase();
    frame(0.5f);
    EXPECT_FLOAT_EQ(clickable->getPhase(), stoppedAt);
    clickable->onClick();
    EXPECT_TRUE(clickable->isRunning());

    const glm::vec3 own = fixed->getMaterial().diffuseColor;
    fixed->onHover();
    fixed->onClick();
    frame(0.01f);
    EXPECT_TRUE(fixed->isRunning());
    EXPECT_EQ(fixed->getMaterial().diffuseColor, own);
}

struct SwipeCase {
    const char* what;
    bool clickFirst;
    // A release that is moved 100 px counts as a swipe; zero means the mouse did not move.
    glm::vec2 release; // relative to the click at (400, 300)
    bool starts;
};

class SwipeObstacleTest : public ObstacleTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeObstacleTest, StartsOnlyOnASwipeAlongItsWay)
{
    const SwipeCase c = GetParam();
    const glm::vec3 start(0.0f, 0.0f, -3.0f), end(0.0f, 0.0f, 3.0f);
    auto* block = addBox<SwipeObstacle>(start, glm::vec3(0.5f), "Obstacle", start, end, 1.0f,
                                        Mesh::createBox(0.2f, 0.2f, 0.6f));
    // A swipe block starts out waiting, in Clamp mode, with a single child: its arrow.
    EXPECT_EQ(block->getName(), "Swipen");
    EXPECT_FALSE(block->isRunning());
    EXPECT_EQ(block->getMode(), AnimatedObstacle::Clamp);
    ASSERT_EQ(block->children.size(), 1u);
    EXPECT_EQ(block->children[0], block->getArrow());

    const glm::vec2 click(400.0f, 300.0f);
    Input::setCursorOverride(click);
    // The click frame puts the cursor at (400, 300). The release frame then moves it by the case's
    // offset before the mouse is released.
    beginFrame(0.01f);
    if (c.clickFirst)
        block->onClick();
    scene.update();

    Input::setCursorOverride(click + c.release);
    beginFrame(0.01f);
    releaseMouse();
    block->onRelease();
    scene.update();
    // Only a click followed by a release 100 px to the right starts the block. Left, up, no
    // movement, or a release with no click all leave it waiting.
    EXPECT_EQ(block->isRunning(), c.starts);
    EXPECT_GT(block->getArrow()->getTime(), 0.0f) << "the arrow bobs either way";
}

INSTANTIATE_TEST_SUITE_P(Swipes, SwipeObstacleTest,
                         ::testing::Values(SwipeCase{"right", true, {100.0f, 0.0f}, true},
                                           SwipeCase{"left", true, {-100.0f, 0.0f}, false},
                                           SwipeCase{"up", true, {0.0f, -100.0f}, false},
                                           SwipeCase{"in place", true, {0.0f, 0.0f}, false},
                                           SwipeCase{"right without a click", false, {100.0f, 0.0f}, false}),
                         [](const auto& testCase) { return caseName(testCase); });

TEST_F(ObstacleTest, SwipedBlockRunsOnceToItsEndAndRests)
{
    const glm::vec3 start(0.0f, 0.0f, -3.0f), end(0.0f, 0.0f, 3.0f);
    auto* block = addBox<SwipeObstacle>(start, glm::vec3(0.5f), "Obstacle", start, end, 1.0f,
                                        Mesh::createBox(0.2f, 0.2f, 0.6f));
    // Six frames of 0.25 s give 1.5 s of steps, but clamping stops the phase at the 1 s duration,
    // and the block rests at end.z = 3.
    block->start();
    // Six frames of a quarter second: 1.5 s of steps.
    for (int i = 0; i < 6; ++i)
        frame(0.25f);
    EXPECT_FLOAT_EQ(block->getPhase(), 1.0f);
    EXPECT_NEAR(actorPositionAfterStep(block).z, 3.0f, 1e-4f);
}

TEST_F(ObstacleTest, ArrowBobsAlongItsAxisAroundItsModel)
{
    // The model places the arrow at y = 3 with a scale of 0.3. Both must survive the bobbing.
    const glm::mat4 model = Transform(glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.3f)).getMatrix();
    auto* arrow = new OscillatingObject(0.4f, glm::vec3(0.0f, 0.0f, 2.0f), 2.0f, Mesh::createBox(1, 1, 1), model,
                                        objectShader.get(), pieceMaterial());
    scene.addChild(arrow);
    beginFrame(0.4f * 3.14159265f / 2.0f); // a quarter of the way round: the largest offset
    scene.update();
    // At the frame time given by the code's own note, the arrow is expected at z = 2, with y and
    // the scale taken unchanged from the model.
    EXPECT_NEAR(arrow->transform.getPosition().z, 2.0f, 1e-4f);
    EXPECT_NEAR(arrow->transform.getPosition().y, 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(arrow->transform.getMatrix()[0][0], 0.3f) << "scale stays";
}

} // namespace
