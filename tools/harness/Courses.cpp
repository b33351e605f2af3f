#include "tools/harness/Courses.h"

#include "game/AcceleratorObstacle.h"
#include "game/AnimatedObstacle.h"
#include "game/ClickObstacle.h"
#include "game/GameState.h"
#include "game/Player.h"
#include "game/SwipeObstacle.h"
#include "engine/Time.h"

#include <cmath>

namespace harness {

bool stopped(Game&, Object3D* object)
{
    auto* block = dynamic_cast<AnimatedObstacle*>(object);
    return block != nullptr && !block->isRunning();
}

bool removed(Game&, Object3D* object) { return !object->active && object->getActor() == nullptr; }

bool activated(Game&, Object3D* object)
{
    auto* ramp = dynamic_cast<AcceleratorObstacle*>(object);
    return ramp != nullptr && ramp->isActivated();
}

bool started(Game&, Object3D* object)
{
    auto* gate = dynamic_cast<AnimatedObstacle*>(object);
    return gate != nullptr && (gate->isRunning() || gate->getPhase() > 0.0f);
}

namespace {

// The moving blocks of a course, without the swipe gates.
std::vector<Object3D*> movingBlocks(Game& game)
{
    std::vector<Object3D*> blocks;
    for (AnimatedObstacle* block : game.find<AnimatedObstacle>())
        if (dynamic_cast<SwipeObstacle*>(block) == nullptr)
            blocks.push_back(block);
    return blocks;
}

// Level 1: a step up onto the second slab, fixed blocks to steer around,
// seven blocks sliding across the way (stopped by clicks while they are on
// the far side), a gap, and two gates that open with a swipe.
Script level1()
{
    const auto farSide = [](Game&, Object3D* block) { return worldPosition(block).z <= -4.5f; };
    Script s;
    s.lane(0.0f)
        .atX(-143.5f).jump()
        .atX(-104.0f).lane(3.3f)
        .atX(-78.0f).lane(0.0f)
        .atX(-50.0f).lane(2.8f)
        .clickEach(movingBlocks, stopped, farSide)
        .atX(50.0f).lane(0.0f)
        .atX(79.0f).jump()
        .swipe(nearest<SwipeObstacle>({135.0f, 3.5f, 0.0f}), Swipe::Up, started)
        .swipe(nearest<SwipeObstacle>({155.0f, 3.5f, 0.0f}), Swipe::Right, started)
        .until(GameState::LevelCompleted);
    return s;
}

// Level 2: four bars to jump on the first slab, three cubes to steer around
// on the slope, a bar at its foot, then the lower slab in its -z lane: a
// click wall at the start of each of its three stretches, three diagonal bars
// to jump, and a last bar before the goal slab.
Script level2()
{
    const auto wall = [](float x) { return nearest<ClickObstacle>({x, -4.1283f, -5.517f}); };
    Script s = level2ToLowerSlab();
    s.click(wall(-17.3346f), removed)
        .atX(-9.4f).jump()
        .click(wall(48.4982f), removed)
        .atX(8.6f).jump()
        .atX(26.6f).jump()
        .atX(105.0f).lane(-3.0f)
        .atX(112.6f).jump()
        .until(GameState::LevelCompleted);
    return s;
}

// The ball stands on something again after a flight or a jump.
bool landed(Game& game)
{
    return game.ball() != nullptr && game.ball()->getWasGrounded() && std::abs(game.ballVelocity().y) < 1.0f;
}

// Level 3: six slabs far apart. On each of the first five the player clicks
// the ramp, which sends the ball flying from its lip, and steers in the air
// towards the next slab. The sideways flights are long, so the ball climbs
// the ramp on the side towards the next slab and steers from the lip on.
Script level3()
{
    struct Leg {
        glm::vec3 ramp; // where the ramp's actor stands
        float lipX;     // where the ball leaves it
        float nextZ;    // the middle of the next ramp, or of the last slab
    };
    static const Leg legs[] = {
        {{-155.0f, 0.873526f, 2.00983f}, -154.0f, 22.3433f},
        {{-42.6023f, 0.873526f, 24.3433f}, -41.6f, -18.3423f},
        {{50.1283f, 8.49601f, -16.3423f}, 51.1f, 16.1241f},
        {{187.45f, -11.042f, 18.1241f}, 188.4f, 42.0966f},
        {{269.263f, 2.02958f, 44.0966f}, 270.2f, 19.9607f},
    };
    // The ramps' models lie 2 units to -z of their actors and are 5 wide.
    const glm::vec3 rampCentre(0.0f, 0.0f, -2.0f);
    constexpr float sideOfRamp = 1.8f;
    // A point on the slope, which faces the camera.
    const glm::vec3 onTheSlope = rampCentre + glm::vec3(-4.0f, 2.5f, 0.0f);
    Script s;
    for (const Leg& leg : legs) {
        const float centre = leg.ramp.z + rampCentre.z;
        s.lane(centre + std::copysign(sideOfRamp, leg.nextZ - centre))
            .click(nearest<AcceleratorObstacle>(leg.ramp), activated, nullptr, onTheSlope, 35.0)
            .atX(leg.lipX - 2.0f)
            .lane(leg.nextZ)
            .wait(0.3)
            .until(landed, "landing", 35.0);
    }
    s.until(GameState::LevelCompleted);
    return s;
}

// Level 4: small slabs weaving up and down with a jump onto each, a gate to
// lift, blocks that slide or rise across the way (stopped by clicks where
// they are out of it), a narrow bridge, and three gates on the last slab.
// The mouse works alongside the keys.
Script level4()
{
    struct Hop {
        float takeOffX; // where the ball leaves the slab it is on
        float laneZ;    // where it runs on that slab
        float nextZ;    // where it heads in the air
    };
    static const Hop hops[] = {
        {-239.6f, -1.4f, -4.06f},  {-229.7f, -2.66f, 0.07f},  {-219.3f, 1.47f, 3.14f},
        {-208.4f, 1.74f, 0.0f},    {-196.1f, -1.4f, -4.27f},  {-186.0f, -4.27f, -4.46f},
        {-158.0f, -4.1f, -4.12f},  {-138.72f, -4.12f, -4.12f}, {-115.5f, -4.12f, -4.12f},
        {-96.8f, -4.12f, -3.0f},   {-76.1f, -3.0f, -5.0f},
    };
    const auto farFromLane = [](float laneZ) {
        return [laneZ](Game&, Object3D* block) { return std::abs(worldPosition(block).z - laneZ) >= 2.6f; };
    };
    const auto high = [](Game&, Object3D* block) { return worldPosition(block).y >= 5.0f; };
    const auto towardsMinusZ = [](Game&, Object3D* block) { return worldPosition(block).z <= -5.5f; };
    const auto blocksAt = [](float x) {
        return [x](Game& game) {
            std::vector<Object3D*> blocks;
            for (Object3D* block : movingBlocks(game))
                if (std::abs(worldPosition(block).x - x) < 8.0f)
                    blocks.push_back(block);
            return blocks;
        };
    };

    Script mouse;
    mouse.swipe(nearest<SwipeObstacle>({-184.729f, 3.29182f, -4.28635f}), Swipe::Up, started)
        .clickEach(blocksAt(-167.0f), stopped, farFromLane(-4.1f))
        .clickEach(blocksAt(-136.769f), stopped, high)
        .clickEach(blocksAt(-84.0f), stopped, towardsMinusZ)
        .swipe(nearest<SwipeObstacle>({-62.1892f, 2.0f, -4.06814f}), Swipe::Up, started)
        .swipe(nearest<SwipeObstacle>({-52.1892f, 2.0f, -4.06814f}), Swipe::Left, started)
        .swipe(nearest<SwipeObstacle>({-42.1892f, 2.0f, -4.06814f}), Swipe::Right, started);

    Script s;
    s.meanwhile(mouse).lane(0.0f).until(landed, "landing", 10.0);
    for (const Hop& hop : hops)
        s.lane(hop.laneZ).jumpAt(hop.takeOffX).lane(hop.nextZ).wait(0.3).until(landed, "landing", 10.0);
    s.until(GameState::LevelCompleted);
    return s;
}

// Where a moving block will be `steps` world steps from now, from its own
// timetable (each step advances its phase by the step's game time).
glm::vec3 blockAhead(AnimatedObstacle& block, int steps)
{
    float phase = block.getPhase();
    if (block.isRunning())
        phase += static_cast<float>(steps) * Time::getFixedDeltaTime();
    float t = phase / block.getDuration();
    const float k = std::floor(t);
    t -= k;
    if (block.getMode() == AnimatedObstacle::PingPong && std::fmod(k, 2.0f) != 0.0f)
        t = 1.0f - t;
    return block.getStart() * (1.0f - t) + block.getEnd() * t;
}

// Chooses the lane between zLow and zHigh that keeps the ball farthest from
// a block sweeping across the way while the ball passes it, as a player who
// watches the block's rhythm would, and steers there.
StepMaker dodge(Target target, float zLow, float zHigh)
{
    return [=] {
        return std::make_unique<FunctionStep>(
            "dodge", [=](ScriptContext& c, const StepTime&, std::string& failure) {
                Game& game = c.game;
                auto* block = dynamic_cast<AnimatedObstacle*>(target(game));
                Player* ball = game.ball();
                if (block == nullptr || ball == nullptr) {
                    failure = "no block to dodge";
                    return Step::Status::Failed;
                }
                // The forward impulse lands before each step, on top of the
                // speed limit the step before left.
                const float perStep = ball->getSpeed() * (1.0f + 1.0f / 15.0f) * Time::getFixedDeltaTime();
                const float reach = 1.0f + 0.3f + 0.2f; // block, ball, margin
                const glm::vec3 ballNow = game.ballPosition();
                const float blockX = block->getStart().x;
                const int enter = static_cast<int>((blockX - reach - ballNow.x) / perStep);
                const int leave = static_cast<int>((blockX + reach - ballNow.x) / perStep) + 1;
                const float lateral = ball->getSpeed() * ball->getSteerFactor();
                const float reachable = lateral * (static_cast<float>(enter) * Time::getFixedDeltaTime() - 0.5f);
                float bestZ = ballNow.z;
                float bestClearance = -1e9f;
                for (float z = zLow; z <= zHigh; z += 0.05f) {
                    if (std::abs(z - ballNow.z) > reachable)
                        continue;
                    float clearance = 1e9f;
                    for (int step = enter; step <= leave; ++step)
                        clearance = std::min(clearance, std::abs(blockAhead(*block, step).z - z));
                    if (clearance > bestClearance) {
                        bestClearance = clearance;
                        bestZ = z;
                    }
                }
                c.laneKeeping = true;
                c.movingLane = nullptr;
                c.laneZ = bestZ;
                c.log.push_back("dodge: lane " + std::to_string(bestZ) + ", closest " +
                                std::to_string(bestClearance) + " from the block's centre");
                return Step::Status::Done;
            });
    };
}

// Level 5: a gap, a flush plate to click away (the ball drops to the slab
// below), a ramp to click that throws the ball up to the next slab past a
// wall to click away, two platforms sliding sideways, seven steps up, a bar to
// clear and two blocks sweeping over the last slab.
Script level5()
{
    const glm::vec3 rampActor(-43.1158f, 10.5322f, 1.5f);
    const glm::vec3 onTheSlope(-4.0f, 2.5f, -2.0f);
    const auto platformZ = [](glm::vec3 platform) {
        return [platform](Game& game) {
            return worldPosition(nearest<AnimatedObstacle>(platform)(game)).z;
        };
    };
    static const float stepTakeOffs[] = {54.1f, 61.0f, 68.8f, 76.3f, 83.8f, 91.3f};

    Script mouse;
    mouse.click(nearest<ClickObstacle>({-58.1391f, 13.8993f, 0.0f}), removed)
        .click(nearest<AcceleratorObstacle>(rampActor), activated, nullptr, onTheSlope)
        .click(nearest<ClickObstacle>({-9.79041f, 25.7318f, 0.677149f}), removed, nullptr, glm::vec3(0.0f), 20.0);

    Script s;
    s.meanwhile(mouse)
        .lane(0.0f)
        .until(landed, "landing", 10.0)
        .jumpAt(-71.1f)
        .wait(0.3).until(landed, "landing", 10.0)
        .lane(-0.5f)
        .atX(-42.0f)
        .lane(0.0f)
        .wait(0.3).until(landed, "landing", 20.0)
        .lane(platformZ({33.698f, 20.3895f, 0.0f}), "platform 1")
        .jumpAt(28.2f)
        .wait(0.3).until(landed, "landing", 10.0)
        .lane(platformZ({45.049f, 20.3895f, 0.0f}), "platform 2")
        .jumpAt(37.3f)
        .wait(0.3).until(landed, "landing", 10.0)
        .lane(0.0f)
        .jumpAt(47.3f)
        .wait(0.3).until(landed, "landing", 10.0);
    for (float takeOff : stepTakeOffs)
        s.jumpAt(takeOff).wait(0.3).until(landed, "landing", 10.0);
    s.jumpAt(98.5f)
        .wait(0.3).until(landed, "landing", 10.0)
        .lane(-3.0f)
        .atX(124.0f)
        .then(dodge(nearest<AnimatedObstacle>({136.554f, 28.1345f, 0.0f}), -5.1f, 5.1f))
        .until(GameState::LevelCompleted);
    return s;
}

} // namespace

Script level2ToLowerSlab()
{
    Script s;
    s.lane(0.0f)
        .atX(-183.4f).jump()
        .atX(-173.4f).jump()
        .atX(-163.4f).jump()
        .atX(-153.4f).jump()
        .lane(2.0f)
        .atX(-132.5f).lane(-1.6f)
        .atX(-119.0f).lane(1.8f)
        .atX(-103.0f).lane(-4.0f)
        .click(nearest<ClickObstacle>({-82.926f, -4.1283f, -5.517f}), removed)
        .atX(-89.0f).jump()
        .lane(-6.0f);
    return s;
}

Script completeLevel(int n)
{
    switch (n) {
    case 1:
        return level1();
    case 2:
        return level2();
    case 3:
        return level3();
    case 4:
        return level4();
    case 5:
        return level5();
    default:
        return Script();
    }
}

Script continueToNextLevel()
{
    Script s;
    s.press(keys::Space).until(GameState::Playing, 1.0);
    return s;
}

Script restartLevel() { return continueToNextLevel(); }

Script fallOffTheCourse()
{
    Script s;
    s.expectGameOver().lane(-12.0f).until(GameState::GameOver, 35.0).straight();
    return s;
}

Script endTheGame()
{
    Script s;
    s.press(keys::Space).until([](Game& game) { return !game.loopRunning(); }, "the game loop ends", 1.0);
    return s;
}

void goToLevel(Game& game, int n)
{
    for (int guard = 0; guard < 12 && game.level() != n; ++guard) {
        game.press(game.level() < n ? keys::Right : keys::Left);
        // The arrow acts at the start of the frame after its event.
        game.frame();
        game.frame();
    }
}

} // namespace harness
