#pragma once

// Scripts of player actions: a list of steps run one after the other, each
// over as many frames as it needs. Steps act on where the ball is and on game
// time, never on frame counts, so a script plays the same at every frame
// rate; their time limits are seconds on the game's clock. A script reads as
// what the player does:
//
//     Script s;
//     s.lane(0.0f)                       // keep the ball at z = 0 with D and A
//      .atX(-143.0f).jump()              // SPACE when the ball reaches x = -143
//      .click(nearest<ClickObstacle>({-82.9f, -4.1f, 5.5f}))
//      .swipe(nearest<SwipeObstacle>({135, 3.5f, 0}), Swipe::Up)
//      .until(GameState::LevelCompleted);
//
// Running a script fails as soon as a step cannot be done in time, and (unless
// the script says it expects one) when the attempt is lost.

#include "engine/Object.h"
#include "game/Object3D.h"
#include "tools/harness/Game.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace harness {

// Finds the object a step acts on, anew in every frame (a restart builds new
// objects). Null when there is none.
using Target = std::function<Object3D*(Game&)>;
// Finds several objects, e.g. every moving block of a course.
using Targets = std::function<std::vector<Object3D*>(Game&)>;
// A condition on the game, tested after a frame.
using Condition = std::function<bool(Game&)>;
// A condition on one object of the game.
using ObjectCondition = std::function<bool(Game&, Object3D*)>;

// Where an object stands: its actor's position, or its own without an actor.
[[nodiscard]] glm::vec3 worldPosition(Object3D* object);

// The object of class T (not of a class derived from it) whose actor stands
// nearest the point.
template <class T>
Target nearest(glm::vec3 point)
{
    return [point](Game& game) -> Object3D* {
        T* best = nullptr;
        float bestDistance = 0.0f;
        for (T* object : game.find<T>()) {
            if (typeid(*object) != typeid(T))
                continue;
            const float d = glm::distance(worldPosition(object), point);
            if (best == nullptr || d < bestDistance) {
                best = object;
                bestDistance = d;
            }
        }
        return best;
    };
}

// Every object of class T (not of a class derived from it).
template <class T>
Targets all()
{
    return [](Game& game) {
        std::vector<Object3D*> found;
        for (T* object : game.find<T>())
            if (typeid(*object) == typeid(T))
                found.push_back(object);
        return found;
    };
}

// Swipe directions on the screen.
enum class Swipe { Up, Down, Left, Right };

class Step;
// Makes one step of a script, anew for every run.
using StepMaker = std::function<std::unique_ptr<Step>()>;

// Everything a running script shares between its steps.
struct ScriptContext {
    explicit ScriptContext(Game& g) : game(g) {}
    Game& game;
    // While set, D and A keep the ball near this z.
    bool laneKeeping = false;
    float laneZ = 0.0f;
    // While set, the lane moves with it (e.g. a moving platform's z).
    std::function<float(Game&)> movingLane;
    // A lost attempt is part of the script.
    bool gameOverExpected = false;
    // Scripts started by `meanwhile`, waiting to join the run.
    std::vector<std::vector<StepMaker>> startedTracks;
    // Lines of what happened, for the report of a failure.
    std::vector<std::string> log;
};

// How long a step has been current: frames run, seconds on the game's clock
// and seconds of game time.
struct StepTime {
    int frames = 0;
    double seconds = 0.0;
    double gameSeconds = 0.0;
    // Over the limit: the seconds have run out, and a few frames have been
    // given (a slow clock may cover the seconds in one frame).
    [[nodiscard]] bool over(double maxSeconds) const { return seconds > maxSeconds && frames > 3; }
};

class Step {
public:
    enum class Status { Done, Running, Failed };
    virtual ~Step() = default;
    // Called before each frame while the step is current. Done moves on to the
    // next step before the same frame; Running lets the frame run.
    virtual Status beforeFrame(ScriptContext& context) = 0;
    [[nodiscard]] virtual std::string describe() const = 0;
    // Why the step failed, when it did.
    std::string failure;
};

// Keeps a step's time: started at its first call.
class StepTimer {
public:
    StepTime read(Game& game);

private:
    bool started = false;
    int frames = 0;
    double startSeconds = 0.0;
    double startGameSeconds = 0.0;
};

// A step made of a function called before every frame with the time the step
// has been current.
class FunctionStep : public Step {
public:
    using Body = std::function<Status(ScriptContext&, const StepTime& time, std::string& failure)>;
    FunctionStep(std::string whatIn, Body bodyIn) : what(std::move(whatIn)), body(std::move(bodyIn)) {}

    Status beforeFrame(ScriptContext& context) override { return body(context, clock.read(context.game), failure); }
    [[nodiscard]] std::string describe() const override { return what; }

private:
    std::string what;
    Body body;
    StepTimer clock;
};

struct ScriptResult {
    bool completed = false;
    long frames = 0;
    // Seconds on the game's clock and of game time that the run took.
    double seconds = 0.0;
    double gameSeconds = 0.0;
    std::string failure;
    std::vector<std::string> log;
};

class Script {
public:
    // ---- Keys -----------------------------------------------------------
    Script& hold(int key);
    Script& release(int key);
    Script& press(int key);
    // Steer with D and A so that the ball runs along z (until the next lane).
    Script& lane(float z);
    // Steer so that the ball runs along a z that changes from frame to frame.
    Script& lane(std::function<float(Game&)> z, std::string what);
    // Stop the lane keeping and let go of D and A.
    Script& straight();
    // SPACE in a frame that starts on the ground; retried until the ball
    // leaves it.
    Script& jump();
    // A jump timed so that the ball leaves the ground at x.
    Script& jumpAt(float x);

    // ---- Mouse ----------------------------------------------------------
    // A click (button down in one frame, up in the next) on the target where
    // the player sees it (its position plus aimOffset), done when `effect`
    // holds for it; the click is repeated while it does not. The click waits
    // until `ready` holds (default: at once) and nothing hides the aim point.
    Script& click(Target target, ObjectCondition effect, ObjectCondition ready = nullptr,
                  glm::vec3 aimOffset = glm::vec3(0.0f), double maxSeconds = 10.0);
    // Clicks on each of the targets, in whatever order they become ready and
    // visible, until `effect` holds for all of them.
    Script& clickEach(Targets targets, ObjectCondition effect, ObjectCondition ready = nullptr,
                      double maxSeconds = 20.0);
    // A click on the target, then the cursor moves `pixels` in the direction
    // and the button comes up there.
    Script& swipe(Target target, Swipe direction, ObjectCondition effect, float pixels = 120.0f,
                  double maxSeconds = 10.0);

    // ---- Waiting --------------------------------------------------------
    // For this many seconds of game time.
    Script& wait(double gameSeconds);
    // Until the ball's x reaches x.
    Script& atX(float x, double maxSeconds = 70.0);
    Script& until(Condition condition, std::string what, double maxSeconds = 70.0);
    Script& until(int gameState, double maxSeconds = 70.0);
    // A lost attempt is expected from here on.
    Script& expectGameOver(bool expected = true);
    // Starts the other script's steps alongside the rest of this one (e.g.
    // the mouse's clicks while the keys steer and jump). The run ends when
    // this script's steps are done; the other's must be done by then.
    Script& meanwhile(const Script& other);
    // Any step of one's own, made anew for every run.
    Script& then(StepMaker makeStep);

    // Appends another script's steps.
    Script& append(const Script& other);

    [[nodiscard]] std::size_t size() const { return steps.size(); }

    // Runs the steps on the game. maxSeconds (on the game's clock) bounds the
    // whole run; with traceEvery > 0 the log also gets the ball's position
    // and velocity every that many frames.
    ScriptResult run(Game& game, double maxSeconds = 340.0, int traceEvery = 0) const;

private:
    std::vector<StepMaker> steps;
};

// The key codes of the keys a script uses.
namespace keys {
constexpr int D = 68;
constexpr int A = 65;
constexpr int Space = 32;
constexpr int Right = 262;
constexpr int Left = 263;
constexpr int F4 = 293;
} // namespace keys

} // namespace harness
