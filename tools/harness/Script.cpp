/*
 * Runs scripts of player actions against a Game, one frame at a time. Each builder method of
 * Script only appends a StepMaker, and run() turns the makers into fresh Step objects held in
 * Tracks. Before each frame, every track advances through its finished steps until one reports
 * Running or Failed; then keepLane may steer and one frame runs. Steps share a ScriptContext: the
 * lane that keepLane follows, whether a game over is expected, the log, and the tracks started by
 * meanwhile, which run() adds right after the track that started them advances. PointerStep turns
 * clicks and swipes into an aim, button-down, button-up cycle over consecutive frames.
 */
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

// The first call fixes the start, and frames counts calls, so the first call reports 0 frames, the
// next 1, and so on; a step's beforeFrame is called once per frame while it is current, so this is
// the number of frames run since it became current.
StepTime StepTimer::read(Game& game)
{
    if (!started) {
        started = true;
        startSeconds = game.realTime();
        startGameSeconds = game.gameTime();
    }
    StepTime time;
    time.frames = frames++;
    time.seconds = game.realTime() - startSeconds;
    time.gameSeconds = game.gameTime() - startGameSeconds;
    return time;
}

// Column 3 of the actor's global pose is its translation, so an object with an actor is placed by
// physics rather than by its own transform.
glm::vec3 worldPosition(Object3D* object)
{
    if (object->getActor() != nullptr)
        return glm::vec3(object->getActor()->getGlobalPose()[3]);
    return object->transform.getPosition();
}

namespace {

using Status = Step::Status;

// Always passes three doubles, and a pattern that uses fewer ignores the rest; text past 159
// characters is cut off by snprintf.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// Each call of the maker copies the text and body into a new FunctionStep, so every run gets its
// own StepTimer and failure text.
StepMaker makeStep(std::string what, FunctionStep::Body body)
{
    return [what = std::move(what), body = std::move(body)] { return std::make_unique<FunctionStep>(what, body); };
}

// Clicks or swipes on one or more objects: aim, button down, (move,) button
// up, then check.
class PointerStep : public Step {
public:
    PointerStep(std::string whatIn, Targets targetsIn, ObjectCondition effectIn, ObjectCondition readyIn,
                glm::vec3 aimOffsetIn, glm::vec2 swipeIn, double maxSecondsIn)
        : what(std::move(whatIn)), targets(std::move(targetsIn)), effect(std::move(effectIn)),
          ready(std::move(readyIn)), aimOffset(aimOffsetIn), swipe(swipeIn), maxSeconds(maxSecondsIn)
    {
    }

    // The time limit is tested before the phase, so a step can fail between button down and button
    // up.
    Status beforeFrame(ScriptContext& context) override
    {
        Game& game = context.game;
        if (clock.read(game).over(maxSeconds)) {
            failure = format("not done within %.1f s", maxSeconds) + " (" + std::to_string(attempts) + " attempts)";
            return Status::Failed;
        }
        // A click spans frames: Aim presses the button and moves to Down; in the next frame Down
        // moves the cursor by the swipe and releases; in the one after, Up goes back to aiming,
        // which first tests the effect of that click.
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

    // While the game is not Playing the step only waits, and its clock keeps running towards
    // maxSeconds.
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
        // Choosing again when any chosen object has left the scene drops the log and places of the
        // old choice, while attempts keeps counting across choices.
        if (objects.empty() || std::any_of(objects.begin(), objects.end(), gone)) {
            objects = targets(game);
            logged.clear();
            places.clear();
            for (Object3D* object : objects)
                places.push_back(object != nullptr ? worldPosition(object) : glm::vec3(0.0f));
        }
        // An empty choice, or a null from the targets, fails the step at once rather than waiting
        // for the object to appear.
        if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end()) {
            failure = "no such object";
            return Status::Failed;
        }
        // At most one object is clicked per cycle: the first in the targets' order that lacks the
        // effect, is ready and has an aim point. The step is Done only when one pass finds the
        // effect on every object.
        bool allDone = true;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Object3D* object = objects[i];
            if (effect(game, object)) {
                // Each object's success is logged once per choice, even though its effect is
                // tested again on every aim.
                if (std::find(logged.begin(), logged.end(), object) == logged.end()) {
                    logged.push_back(object);
                    context.log.push_back(what + " at " + glm::to_string(places[i]) +
                                          format(": done at game time %.2f s", game.gameTime()) + ", ball " +
                                          glm::to_string(game.ballPosition()) + ", " + std::to_string(attempts) +
                                          " attempts");
                }
                continue;
            }
            allDone = false;
            if (ready && !ready(game, object))
                continue;
            const std::optional<glm::vec2> point = aimPoint(game, object);
            if (!point)
                continue;
            game.moveCursor(*point);
            game.mouseDown();
            ++attempts;
            phase = Phase::Down;
            return Status::Running;
        }
        return allDone ? Status::Done : Status::Running;
    }

    // A point on the screen through which the next frame's ray reaches the
    // object: near where the player sees it (its position plus aimOffset),
    // and far enough inside its outline that the ray still hits when the
    // ball, and with it the camera, does not move quite as foreseen (it
    // lands, climbs a ramp or is pushed within the frame). Empty while no
    // such point is in view.
    std::optional<glm::vec2> aimPoint(Game& game, Object3D* object) const
    {
        // The point must pick the object from every camera: the foreseen one, the one
        // nextFrameCamera(true) gives, and six copies moved by stray along each axis direction.
        const Camera cam = game.nextFrameCamera();
        const std::optional<glm::vec2> seen = game.project(cam, worldPosition(object) + aimOffset);
        if (!seen)
            return std::nullopt;
        // How far the camera may stray from the foreseen place grows with
        // the steps the frame runs.
        const float stray = 0.05f * static_cast<float>(std::max(1, game.stepsNextFrame()));
        std::vector<Camera> cameras{cam, game.nextFrameCamera(true)};
        for (const glm::vec3 direction : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 0, 0),
                                          glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
            cameras.push_back(cam);
            cameras.back().transform.setPosition(cam.transform.getPosition() + stray * direction);
        }
        // With a height of 720 the spacing is 14.4, so the outermost ring lies 43.2 from the
        // projected point; at most 49 points are tried.
        const float spacing = 0.02f * cam.getHeight();
        for (int ring = 0; ring <= 3; ++ring) {
            for (int dy = -ring; dy <= ring; ++dy) {
                for (int dx = -ring; dx <= ring; ++dx) {
                    // Keeps only the border of each square, since its inner points were tried in
                    // earlier rings; ring 0 is the projected point itself.
                    if (std::max(std::abs(dx), std::abs(dy)) != ring)
                        continue;
                    const glm::vec2 point = *seen + spacing * glm::vec2(dx, dy);
                    const bool hits = std::all_of(cameras.begin(), cameras.end(), [&](const Camera& c) {
                        return game.pickAt(c, point) == object;
                    });
                    if (hits)
                        return point;
                }
            }
        }
        return std::nullopt;
    }

    std::string what;
    Targets targets;
    ObjectCondition effect;
    ObjectCondition ready;
    glm::vec3 aimOffset;
    glm::vec2 swipe;
    double maxSeconds;
    Phase phase = Phase::Aim;
    StepTimer clock;
    // Counts button presses for the log and failure text.
    int attempts = 0;
    std::vector<Object3D*> objects;
    // Where each object stood when it was chosen.
    std::vector<glm::vec3> places;
    // Objects whose success has already been logged.
    std::vector<Object3D*> logged;
};

// A null from the target becomes a one-element list holding null, which aim treats as no such
// object.
Targets single(Target target)
{
    return [target = std::move(target)](Game& game) { return std::vector<Object3D*>{target(game)}; };
}

// Up and Left move the cursor towards smaller y and x; 120 pixels Up gives (0, -120).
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
// which the ball can still stop at the lane (each step's steering impulse
// changes it by steerFactor x speed / mass), and hold the key, or none, that
// brings the ball nearest that speed over the next frame's steps.
void keepLane(ScriptContext& context)
{
    // Example: speed 10 and steer factor 0.5 give limit 5 and perStep 1/3; with a fixed step of
    // 0.01, braking is 33.3. An offset of 2 gives sqrt(133.3) x 0.6 = 6.9, capped to wanted 5; an
    // offset of 0.1 gives 2.6 x 0.6 = 1.5. D is held if it brings the z velocity nearer wanted
    // than it is now, otherwise A if that does, otherwise neither.
    Game& game = context.game;
    Player* ball = game.ball();
    // Without lane keeping the keys are left as they are, so a held D or A from hold() is not
    // touched.
    if (!context.laneKeeping || ball == nullptr)
        return;
    constexpr float ballMass = 15.0f;
    constexpr float caution = 0.6f;
    const float limit = ball->getSpeed() * ball->getSteerFactor();
    const float perStep = limit / ballMass;
    const float step = Time::getFixedDeltaTime();
    // A fixed step of zero gives no braking, so wanted becomes zero and the ball is only steered
    // towards no sideways speed.
    const float braking = step > 0.0f ? perStep / step : 0.0f;
    if (context.movingLane)
        context.laneZ = context.movingLane(game);
    const float offset = context.laneZ - game.ballPosition().z;
    const float reachable = std::sqrt(2.0f * braking * std::abs(offset)) * caution;
    const float wanted = std::copysign(std::min(limit, reachable), offset);
    const float now = game.ballVelocity().z;
    const float change = perStep * static_cast<float>(std::max(1, game.stepsNextFrame()));
    const float withD = std::min(now + change, limit);
    const float withA = std::max(now - change, -limit);
    const float miss = std::abs(now - wanted);
    const bool right = std::abs(withD - wanted) < miss;
    const bool left = !right && std::abs(withA - wanted) < miss;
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

// Done at once, so the steps after it run before the same frame.
Script& Script::hold(int key)
{
    steps.push_back(makeStep("hold key " + std::to_string(key), [key](ScriptContext& c, const StepTime&, std::string&) {
        c.game.hold(key);
        return Status::Done;
    }));
    return *this;
}

Script& Script::release(int key)
{
    steps.push_back(makeStep("release key " + std::to_string(key), [key](ScriptContext& c, const StepTime&, std::string&) {
        c.game.release(key);
        return Status::Done;
    }));
    return *this;
}

// The first call presses and returns Running; the next call comes after one frame (frames = 1) and
// finishes the step.
Script& Script::press(int key)
{
    // The press goes out with the next frame, which the step waits for.
    steps.push_back(makeStep("press key " + std::to_string(key), [key](ScriptContext& c, const StepTime& time,
                                                                     std::string&) {
        if (time.frames > 0)
            return Status::Done;
        c.game.press(key);
        return Status::Running;
    }));
    return *this;
}

// Clearing movingLane makes the fixed z hold, since keepLane overwrites laneZ only while
// movingLane is set.
Script& Script::lane(float z)
{
    steps.push_back(makeStep(format("lane z = %.2f", z), [z](ScriptContext& c, const StepTime&, std::string&) {
        c.laneKeeping = true;
        c.laneZ = z;
        c.movingLane = nullptr;
        return Status::Done;
    }));
    return *this;
}

// laneZ is not set here; keepLane reads the function before every frame.
Script& Script::lane(std::function<float(Game&)> z, std::string what)
{
    steps.push_back(makeStep("lane " + what, [z](ScriptContext& c, const StepTime&, std::string&) {
        c.laneKeeping = true;
        c.movingLane = z;
        return Status::Done;
    }));
    return *this;
}

Script& Script::straight()
{
    steps.push_back(makeStep("straight on", [](ScriptContext& c, const StepTime&, std::string&) {
        c.laneKeeping = false;
        c.movingLane = nullptr;
        c.game.release(keys::D);
        c.game.release(keys::A);
        return Status::Done;
    }));
    return *this;
}

// A press counts as taken when the ball rises faster than 3 units per second. Otherwise it is
// retried only after more than 3.5 fixed steps of game time and at least 2 frames; with a step of
// 0.01 that is over 0.035 s. The step fails after 4 s on the game's clock and more than 3 frames.
Script& Script::jump()
{
    // The press counts only in a frame whose first step finds the ball on
    // the ground, and the jump impulse lands in the step after: watch the
    // ball rise over the next frames, and press again if it does not within a
    // few steps.
    struct Press {
        double gameSeconds = 0.0;
        int frame = -1;
    };
    steps.push_back(makeStep("jump", [pressed = Press()](ScriptContext& c, const StepTime& time,
                                                        std::string& failure) mutable {
        Game& game = c.game;
        if (time.over(4.0)) {
            failure = "the ball never left the ground";
            return Status::Failed;
        }
        if (pressed.frame >= 0) {
            if (game.ballVelocity().y > 3.0f) {
                c.log.push_back(format("jump at game time %.2f s", game.gameTime()) + ", ball " +
                                glm::to_string(game.ballPosition()));
                return Status::Done;
            }
            const bool waited = time.gameSeconds - pressed.gameSeconds > 3.5 * Time::getFixedDeltaTime() &&
                                time.frames - pressed.frame >= 2;
            if (!waited)
                return Status::Running;
            pressed = Press();
        }
        if (game.ball() != nullptr && game.ball()->getWasGrounded()) {
            game.press(keys::Space);
            pressed = Press{time.gameSeconds, time.frames};
        }
        return Status::Running;
    }));
    return *this;
}

// Example: x speed 20 and a step of 0.01 give travel 0.2; with 2 steps next frame, waitTravel is
// 0.4. Pressing now takes off at ball x + 0.4, a frame later at ball x + 0.8, so the press goes
// out once ball x + 0.6, their midpoint, reaches x. When the condition holds the wait is Done and
// the jump step runs before the same frame.
Script& Script::jumpAt(float x)
{
    // SPACE goes out with the next frame, whose first step makes the jump;
    // the impulse lands in the step after. So the ball leaves the ground two
    // steps' travel after the press, at every frame rate. The press goes out
    // in the frame that brings the take-off nearest x: now, or a frame later,
    // after the next frame's steps.
    return until(
               [x](Game& game) {
                   const float travel = game.ballVelocity().x * Time::getFixedDeltaTime();
                   const float waitTravel = travel * static_cast<float>(game.stepsNextFrame());
                   return game.ballPosition().x + 2.0f * travel + 0.5f * std::max(waitTravel, travel) >= x;
               },
               format("take-off at x = %.2f", x))
        .jump();
}

// The makers copy targets, effect and ready by value, so every run builds its own PointerStep from
// them.
Script& Script::click(Target target, ObjectCondition effect, ObjectCondition ready, glm::vec3 aimOffset,
                      double maxSeconds)
{
    const Targets targets = single(std::move(target));
    steps.push_back([=] {
        return std::make_unique<PointerStep>("click", targets, effect, ready, aimOffset, glm::vec2(0.0f), maxSeconds);
    });
    return *this;
}

Script& Script::clickEach(Targets targets, ObjectCondition effect, ObjectCondition ready, double maxSeconds)
{
    steps.push_back([=] {
        return std::make_unique<PointerStep>("click", targets, effect, ready, glm::vec3(0.0f), glm::vec2(0.0f),
                                             maxSeconds);
    });
    return *this;
}

// No ready condition: the swipe aims as soon as the object can be hit.
Script& Script::swipe(Target target, Swipe direction, ObjectCondition effect, float pixels, double maxSeconds)
{
    const Targets targets = single(std::move(target));
    const glm::vec2 move = swipeVector(direction, pixels);
    steps.push_back([=] {
        return std::make_unique<PointerStep>("swipe", targets, effect, nullptr, glm::vec3(0.0f), move, maxSeconds);
    });
    return *this;
}

// Counts game time since the step became current, not since the script began.
Script& Script::wait(double gameSeconds)
{
    steps.push_back(makeStep(format("wait %.2f s of game time", gameSeconds),
                             [gameSeconds](ScriptContext&, const StepTime& time, std::string&) {
                                 return time.gameSeconds >= gameSeconds ? Status::Done : Status::Running;
                             }));
    return *this;
}

Script& Script::atX(float x, double maxSeconds)
{
    return until([x](Game& game) { return game.ballPosition().x >= x; }, format("ball at x = %.2f", x), maxSeconds);
}

// The condition is tested before the time limit, so a condition already true finishes before any
// frame runs.
Script& Script::until(Condition condition, std::string what, double maxSeconds)
{
    steps.push_back(makeStep("until " + what, [=](ScriptContext& c, const StepTime& time, std::string& failure) {
        if (condition(c.game))
            return Status::Done;
        if (time.over(maxSeconds)) {
            failure = format("not reached within %.1f s; ball ", maxSeconds) + glm::to_string(c.game.ballPosition());
            return Status::Failed;
        }
        return Status::Running;
    }));
    return *this;
}

// The state is compared as an int with GameState values.
Script& Script::until(int gameState, double maxSeconds)
{
    return until([gameState](Game& game) { return game.state() == gameState; },
                 "state " + std::to_string(gameState), maxSeconds);
}

Script& Script::expectGameOver(bool expected)
{
    steps.push_back(makeStep(expected ? "expect a lost attempt" : "no lost attempt",
                             [expected](ScriptContext& c, const StepTime&, std::string&) {
                                 c.gameOverExpected = expected;
                                 return Status::Done;
                             }));
    return *this;
}

// The other script's makers are copied now; steps later added to it do not join. Its track starts
// when this step is reached.
Script& Script::meanwhile(const Script& other)
{
    steps.push_back(makeStep("meanwhile", [others = other.steps](ScriptContext& c, const StepTime&, std::string&) {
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

// Copies the makers, so the other script can be changed or dropped afterwards.
Script& Script::append(const Script& other)
{
    steps.insert(steps.end(), other.steps.begin(), other.steps.end());
    return *this;
}

namespace {

// One list of steps of a run, done one after the other.
struct Track {
    std::vector<std::unique_ptr<Step>> steps;
    // Index of the current step; equal to the number of steps once all are done.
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
        // Done steps are passed over within the same call, so several immediate steps run before a
        // single frame; a Running step holds the track until the next frame.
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

// The loop advances all tracks, ends when the first track is done, then steers, runs a frame and
// checks for a lost attempt and the time limit.
ScriptResult Script::run(Game& game, double maxSeconds, int traceEvery) const
{
    ScriptResult result;
    ScriptContext context{game};
    std::vector<Track> tracks;
    tracks.emplace_back(steps);

    const long first = game.frameCount();
    const double firstSeconds = game.realTime();
    const double firstGameSeconds = game.gameTime();
    auto fail = [&](const Track& track, const std::string& why) {
        result.failure = format("game time %.2f s", game.gameTime() - firstGameSeconds) + ", " +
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
        // Ending with the first track means any side track still running is a failure.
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
        // Lane keeping sets D and A before the frame so the keys act within it.
        keepLane(context);
        game.frame();
        if (traceEvery > 0 && (game.frameCount() - first) % traceEvery == 0)
            context.log.push_back("frame " + std::to_string(game.frameCount() - first) + ": ball " +
                                  glm::to_string(game.ballPosition()) + " velocity " +
                                  glm::to_string(game.ballVelocity()) + " state " +
                                  std::to_string(game.state()));
        // A game over counts only while the loop still runs and no step has said it is expected.
        if (game.loopRunning() && game.state() == GameState::GameOver && !context.gameOverExpected)
            fail(tracks.front(), "the attempt was lost; ball " + glm::to_string(game.ballPosition()));
        else if (game.realTime() - firstSeconds > maxSeconds)
            fail(tracks.front(), "the script ran out of time");
    }
    // Lets go of the steering keys so lane keeping does not leave them held after the run.
    game.release(keys::D);
    game.release(keys::A);
    result.frames = game.frameCount() - first;
    result.seconds = game.realTime() - firstSeconds;
    result.gameSeconds = game.gameTime() - firstGameSeconds;
    result.log = std::move(context.log);
    return result;
}

} // namespace harness
