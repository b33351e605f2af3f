#include "tools/harness/Script.h"

#include "game/GameState.h"
#include "game/Player.h"
#include "game/physics/PhysicsWorld.h"
#include "engine/Time.h"

#include <glm/gtx/string_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace harness {

glm::vec3 worldPosition(Object3D* object)
{
    if (object->getActor() != nullptr)
        return glm::vec3(object->getActor()->getGlobalPose()[3]);
    return object->transform.getPosition();
}

namespace {

using Status = Step::Status;

std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

StepMaker makeStep(std::string what, FunctionStep::Body body)
{
    return [what = std::move(what), body = std::move(body)] { return std::make_unique<FunctionStep>(what, body); };
}

// Clicks or swipes on one or more objects: aim, button down, (move,) button
// up, then check.
class PointerStep : public Step {
public:
    PointerStep(std::string whatIn, Targets targetsIn, ObjectCondition effectIn, ObjectCondition readyIn,
                glm::vec3 aimOffsetIn, glm::vec2 swipeIn, int maxFramesIn)
        : what(std::move(whatIn)), targets(std::move(targetsIn)), effect(std::move(effectIn)),
          ready(std::move(readyIn)), aimOffset(aimOffsetIn), swipe(swipeIn), maxFrames(maxFramesIn)
    {
    }

    Status beforeFrame(ScriptContext& context) override
    {
        Game& game = context.game;
        if (++framesRun > maxFrames) {
            failure = "not done within " + std::to_string(maxFrames) + " frames (" + std::to_string(attempts) +
                      " attempts)";
            return Status::Failed;
        }
        switch (phase) {
        case Phase::Aim:
            return aim(context);
        case Phase::Down:
            if (swipe != glm::vec2(0.0f))
                game.moveCursor(game.cursor() + swipe);
            game.mouseUp();
            phase = Phase::Up;
            return Status::Running;
        case Phase::Up:
            phase = Phase::Aim;
            return aim(context);
        }
        return Status::Running;
    }

    [[nodiscard]] std::string describe() const override { return what; }

private:
    enum class Phase { Aim, Down, Up };

    Status aim(ScriptContext& context)
    {
        Game& game = context.game;
        if (game.state() != GameState::Playing)
            return Status::Running;
        // The objects are chosen once and kept while they are in the scene
        // (a clicked object may no longer match the choice); a restart
        // builds new ones, which are chosen again.
        const std::vector<Object3D*> present = game.find<Object3D>();
        const auto gone = [&present](Object3D* object) {
            return std::find(present.begin(), present.end(), object) == present.end();
        };
        if (objects.empty() || std::any_of(objects.begin(), objects.end(), gone)) {
            objects = targets(game);
            logged.clear();
            places.clear();
            for (Object3D* object : objects)
                places.push_back(object != nullptr ? worldPosition(object) : glm::vec3(0.0f));
        }
        if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end()) {
            failure = "no such object";
            return Status::Failed;
        }
        bool allDone = true;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Object3D* object = objects[i];
            if (effect(game, object)) {
                if (std::find(logged.begin(), logged.end(), object) == logged.end()) {
                    logged.push_back(object);
                    context.log.push_back(what + " at " + glm::to_string(places[i]) + ": done at frame " +
                                          std::to_string(game.frameCount()) + ", ball " +
                                          glm::to_string(game.ballPosition()));
                }
                continue;
            }
            allDone = false;
            if (ready && !ready(game, object))
                continue;
            // The next frame's ray has to reach the object through this point.
            const Camera cam = game.nextFrameCamera();
            const std::optional<glm::vec2> point = game.project(cam, worldPosition(object) + aimOffset);
            if (!point || game.pickAt(cam, *point) != object)
                continue;
            game.moveCursor(*point);
            game.mouseDown();
            ++attempts;
            phase = Phase::Down;
            return Status::Running;
        }
        return allDone ? Status::Done : Status::Running;
    }

    std::string what;
    Targets targets;
    ObjectCondition effect;
    ObjectCondition ready;
    glm::vec3 aimOffset;
    glm::vec2 swipe;
    int maxFrames;
    Phase phase = Phase::Aim;
    int framesRun = 0;
    int attempts = 0;
    std::vector<Object3D*> objects;
    // Where each object stood when it was chosen.
    std::vector<glm::vec3> places;
    std::vector<Object3D*> logged;
};

Targets single(Target target)
{
    return [target = std::move(target)](Game& game) { return std::vector<Object3D*>{target(game)}; };
}

glm::vec2 swipeVector(Swipe direction, float pixels)
{
    switch (direction) {
    case Swipe::Up:
        return {0.0f, -pixels};
    case Swipe::Down:
        return {0.0f, pixels};
    case Swipe::Left:
        return {-pixels, 0.0f};
    case Swipe::Right:
        return {pixels, 0.0f};
    }
    return {0.0f, 0.0f};
}

// D and A as a player steers towards a lane: aim for the sideways speed from
// which the ball can still stop at the lane (each frame's steering impulse
// changes it by steerFactor x speed / mass), and hold the key that moves
// towards that speed.
void keepLane(ScriptContext& context)
{
    Game& game = context.game;
    Player* ball = game.ball();
    if (!context.laneKeeping || ball == nullptr)
        return;
    constexpr float ballMass = 15.0f;
    constexpr float caution = 0.6f;
    constexpr float deadBand = 0.15f;
    const float limit = ball->getSpeed() * ball->getSteerFactor();
    const float step = Time::getFixedDeltaTime();
    const float braking = step > 0.0f ? limit / ballMass / step : 0.0f;
    if (context.movingLane)
        context.laneZ = context.movingLane(game);
    const float offset = context.laneZ - game.ballPosition().z;
    const float reachable = std::sqrt(2.0f * braking * std::abs(offset)) * caution;
    const float wanted = std::copysign(std::min(limit, reachable), offset);
    const float error = wanted - game.ballVelocity().z;
    const bool right = error > deadBand;
    const bool left = error < -deadBand;
    if (right)
        game.hold(keys::D);
    else
        game.release(keys::D);
    if (left)
        game.hold(keys::A);
    else
        game.release(keys::A);
}

} // namespace

Script& Script::hold(int key)
{
    steps.push_back(makeStep("hold key " + std::to_string(key), [key](ScriptContext& c, int, std::string&) {
        c.game.hold(key);
        return Status::Done;
    }));
    return *this;
}

Script& Script::release(int key)
{
    steps.push_back(makeStep("release key " + std::to_string(key), [key](ScriptContext& c, int, std::string&) {
        c.game.release(key);
        return Status::Done;
    }));
    return *this;
}

Script& Script::press(int key)
{
    // The press goes out with the next frame, which the step waits for.
    steps.push_back(makeStep("press key " + std::to_string(key), [key](ScriptContext& c, int frame, std::string&) {
        if (frame > 0)
            return Status::Done;
        c.game.press(key);
        return Status::Running;
    }));
    return *this;
}

Script& Script::lane(float z)
{
    steps.push_back(makeStep(format("lane z = %.2f", z), [z](ScriptContext& c, int, std::string&) {
        c.laneKeeping = true;
        c.laneZ = z;
        c.movingLane = nullptr;
        return Status::Done;
    }));
    return *this;
}

Script& Script::lane(std::function<float(Game&)> z, std::string what)
{
    steps.push_back(makeStep("lane " + what, [z](ScriptContext& c, int, std::string&) {
        c.laneKeeping = true;
        c.movingLane = z;
        return Status::Done;
    }));
    return *this;
}

Script& Script::straight()
{
    steps.push_back(makeStep("straight on", [](ScriptContext& c, int, std::string&) {
        c.laneKeeping = false;
        c.movingLane = nullptr;
        c.game.release(keys::D);
        c.game.release(keys::A);
        return Status::Done;
    }));
    return *this;
}

Script& Script::jump()
{
    // The press counts only in a frame whose physics finds the ball on the
    // ground, and the jump impulse lands in the frame after: wait for the
    // ball to rise, and press again if it did not.
    steps.push_back(makeStep("jump", [pressedAt = -100](ScriptContext& c, int frame,
                                                        std::string& failure) mutable {
        Game& game = c.game;
        if (frame > 240) {
            failure = "the ball never left the ground";
            return Status::Failed;
        }
        if (frame - pressedAt <= 3) {
            if (game.ballVelocity().y > 3.0f) {
                c.log.push_back("jump at frame " + std::to_string(game.frameCount()) + ", ball " +
                                glm::to_string(game.ballPosition()));
                return Status::Done;
            }
            return Status::Running;
        }
        if (game.ball() != nullptr && game.ball()->getWasGrounded()) {
            game.press(keys::Space);
            pressedAt = frame;
        }
        return Status::Running;
    }));
    return *this;
}

Script& Script::jumpAt(float x)
{
    // SPACE goes out with the next frame, whose update makes the jump; the
    // impulse lands in the frame after that. So the ball leaves the ground
    // about two frames' travel after the press.
    return until(
               [x](Game& game) {
                   const float travel = game.ballVelocity().x * Time::getFixedDeltaTime();
                   return game.ballPosition().x + 2.5f * travel >= x;
               },
               format("take-off at x = %.2f", x), 4000)
        .jump();
}

Script& Script::click(Target target, ObjectCondition effect, ObjectCondition ready, glm::vec3 aimOffset,
                      int maxFrames)
{
    const Targets targets = single(std::move(target));
    steps.push_back([=] {
        return std::make_unique<PointerStep>("click", targets, effect, ready, aimOffset, glm::vec2(0.0f), maxFrames);
    });
    return *this;
}

Script& Script::clickEach(Targets targets, ObjectCondition effect, ObjectCondition ready, int maxFrames)
{
    steps.push_back([=] {
        return std::make_unique<PointerStep>("click", targets, effect, ready, glm::vec3(0.0f), glm::vec2(0.0f),
                                             maxFrames);
    });
    return *this;
}

Script& Script::swipe(Target target, Swipe direction, ObjectCondition effect, float pixels, int maxFrames)
{
    const Targets targets = single(std::move(target));
    const glm::vec2 move = swipeVector(direction, pixels);
    steps.push_back([=] {
        return std::make_unique<PointerStep>("swipe", targets, effect, nullptr, glm::vec3(0.0f), move, maxFrames);
    });
    return *this;
}

Script& Script::frames(int n)
{
    steps.push_back(makeStep("wait " + std::to_string(n) + " frames",
                             [n](ScriptContext&, int frame, std::string&) {
                                 return frame >= n ? Status::Done : Status::Running;
                             }));
    return *this;
}

Script& Script::atX(float x, int maxFrames)
{
    return until([x](Game& game) { return game.ballPosition().x >= x; }, format("ball at x = %.2f", x), maxFrames);
}

Script& Script::until(Condition condition, std::string what, int maxFrames)
{
    steps.push_back(makeStep("until " + what, [=](ScriptContext& c, int frame, std::string& failure) {
        if (condition(c.game))
            return Status::Done;
        if (frame >= maxFrames) {
            failure = "not reached within " + std::to_string(maxFrames) + " frames; ball " +
                      glm::to_string(c.game.ballPosition());
            return Status::Failed;
        }
        return Status::Running;
    }));
    return *this;
}

Script& Script::until(int gameState, int maxFrames)
{
    return until([gameState](Game& game) { return game.state() == gameState; },
                 "state " + std::to_string(gameState), maxFrames);
}

Script& Script::expectGameOver(bool expected)
{
    steps.push_back(makeStep(expected ? "expect a lost attempt" : "no lost attempt",
                             [expected](ScriptContext& c, int, std::string&) {
                                 c.gameOverExpected = expected;
                                 return Status::Done;
                             }));
    return *this;
}

Script& Script::meanwhile(const Script& other)
{
    steps.push_back(makeStep("meanwhile", [others = other.steps](ScriptContext& c, int, std::string&) {
        c.startedTracks.push_back(others);
        return Status::Done;
    }));
    return *this;
}

Script& Script::then(StepMaker step)
{
    steps.push_back(std::move(step));
    return *this;
}

Script& Script::append(const Script& other)
{
    steps.insert(steps.end(), other.steps.begin(), other.steps.end());
    return *this;
}

namespace {

// One list of steps of a run, done one after the other.
struct Track {
    std::vector<std::unique_ptr<Step>> steps;
    std::size_t current = 0;

    explicit Track(const std::vector<StepMaker>& makers)
    {
        for (const auto& make : makers)
            steps.push_back(make());
    }
    [[nodiscard]] bool done() const { return current == steps.size(); }
    [[nodiscard]] std::string where() const
    {
        return "step " + std::to_string(current) + " (" + (done() ? std::string("end") : steps[current]->describe()) +
               ")";
    }
    // Runs the steps that need no frame; false when one failed.
    bool advance(ScriptContext& context)
    {
        while (current < steps.size()) {
            const Status status = steps[current]->beforeFrame(context);
            if (status == Status::Failed)
                return false;
            if (status == Status::Running)
                return true;
            ++current;
        }
        return true;
    }
};

} // namespace

ScriptResult Script::run(Game& game, long maxFrames, int traceEvery) const
{
    ScriptResult result;
    ScriptContext context{game};
    std::vector<Track> tracks;
    tracks.emplace_back(steps);

    const long first = game.frameCount();
    auto fail = [&](const Track& track, const std::string& why) {
        result.failure = "frame " + std::to_string(game.frameCount() - first) + ", " +
                         (&track == &tracks.front() ? std::string() : "side script, ") + track.where() + ": " + why;
    };
    while (result.failure.empty()) {
        // Tracks may start more tracks while they advance.
        for (std::size_t i = 0; i < tracks.size() && result.failure.empty(); ++i) {
            if (!tracks[i].advance(context))
                fail(tracks[i], tracks[i].steps[tracks[i].current]->failure);
            for (const auto& started : context.startedTracks)
                tracks.emplace_back(started);
            context.startedTracks.clear();
        }
        if (!result.failure.empty())
            break;
        if (tracks.front().done()) {
            for (const Track& track : tracks)
                if (!track.done())
                    fail(track, "not done when the script ended");
            result.completed = result.failure.empty();
            break;
        }
        if (!game.loopRunning()) {
            fail(tracks.front(), "the game loop has ended");
            break;
        }
        keepLane(context);
        game.frame();
        if (traceEvery > 0 && (game.frameCount() - first) % traceEvery == 0)
            context.log.push_back("frame " + std::to_string(game.frameCount() - first) + ": ball " +
                                  glm::to_string(game.ballPosition()) + " velocity " +
                                  glm::to_string(game.ballVelocity()) + " state " +
                                  std::to_string(game.state()));
        if (game.loopRunning() && game.state() == GameState::GameOver && !context.gameOverExpected)
            fail(tracks.front(), "the attempt was lost; ball " + glm::to_string(game.ballPosition()));
        else if (game.frameCount() - first > maxFrames)
            fail(tracks.front(), "the script ran out of frames");
    }
    game.release(keys::D);
    game.release(keys::A);
    result.frames = game.frameCount() - first;
    result.log = std::move(context.log);
    return result;
}

} // namespace harness
