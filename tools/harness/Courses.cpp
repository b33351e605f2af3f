#include "tools/harness/Courses.h"

#include "game/AcceleratorObstacle.h"
#include "game/AnimatedObstacle.h"
#include "game/ClickObstacle.h"
#include "game/GameState.h"
#include "game/Player.h"
#include "game/SwipeObstacle.h"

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
        .click(wall(-82.926f), removed)
        .atX(-89.0f).jump()
        .lane(-6.0f)
        .click(wall(-17.3346f), removed)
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
            .click(nearest<AcceleratorObstacle>(leg.ramp), activated, nullptr, onTheSlope, 2000)
            .atX(leg.lipX - 2.0f)
            .lane(leg.nextZ)
            .frames(10)
            .until(landed, "landing", 2000);
    }
    s.until(GameState::LevelCompleted);
    return s;
}

} // namespace

Script completeLevel(int n)
{
    switch (n) {
    case 1:
        return level1();
    case 2:
        return level2();
    case 3:
        return level3();
    default:
        return Script();
    }
}

Script continueToNextLevel()
{
    Script s;
    s.press(keys::Space).until(GameState::Playing, 5);
    return s;
}

Script restartLevel() { return continueToNextLevel(); }

Script fallOffTheCourse()
{
    Script s;
    s.expectGameOver().lane(-12.0f).until(GameState::GameOver, 2000).straight();
    return s;
}

Script endTheGame()
{
    Script s;
    s.press(keys::Space).until([](Game& game) { return !game.loopRunning(); }, "the game loop ends", 5);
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
