#pragma once

// The real game, started in-process on a hidden window and driven frame by
// frame: the clock advances by exactly 1/60 s per frame (or as the options'
// clock says), keys are held or
// pressed and the mouse moves and clicks through the same input paths that
// the window's events take. Everything the game does in a frame (level
// update, cameras, picking, end screens, rendering) is the game's own code.

#include "engine/Object.h"
#include "game/App.h"
#include "tools/harness/DisplayClock.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class Camera;
class Object3D;
class Player;
class Scene;
class SceneManager;

namespace harness {

// One scripted window event, delivered by a frame's event poll.
struct InputEvent {
    enum Kind { KeyPress, KeyRelease, MouseDown, MouseUp };
    Kind kind = KeyPress;
    int key = 0; // the key of a KeyPress
    bool operator==(const InputEvent& other) const { return kind == other.kind && key == other.key; }
};

// What the player gave one frame: held keys, the cursor and the events of
// its poll. A list of them replays a run exactly.
struct FrameInput {
    std::vector<int> held;
    glm::vec2 cursor{0.0f};
    std::vector<InputEvent> events;
};

// A run as it was played: each frame's input and the ball after it.
struct RecordedRun {
    std::vector<FrameInput> inputs;
    // The ball after frame i, for the frames that noted it.
    std::vector<std::optional<glm::vec3>> ball;
};

// Thrown when the game's start-up fails.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The clock the game reads, as players' machines give it.
struct Clock {
    enum Kind {
        Ideal,  // exactly 1/60 s a frame
        Steady, // `fps` frames a second, each reading k / fps as a real clock gives it
        Jitter, // frame times random from 1/70 to 1/50 s, the same for the same seed
        Stall,  // steady at `fps`, and every 10 s the game stops for 1 s
        // Locked to a display of `fps` frames a second: reading k is k / fps
        // from the start, off its tick by a random amount within
        // ±readJitterUs microseconds that does not carry over (the same for
        // the same seed); with `withStalls`, every 10 s the game stops for 1 s and
        // the ticks go on from there (see DisplayClock.h).
        Display,
    };
    Kind kind = Ideal;
    double fps = 60.0;
    unsigned seed = 1;
    double readJitterUs = 0.0;
    bool withStalls = false;

    [[nodiscard]] static Clock steady(double fps) { return {Steady, fps, 1}; }
    [[nodiscard]] static Clock jitter(unsigned seed) { return {Jitter, 60.0, seed}; }
    [[nodiscard]] static Clock stalls(double fps = 60.0) { return {Stall, fps, 1}; }
    [[nodiscard]] static Clock display(double hz, double readJitterUs, bool withStalls = false, unsigned seed = 1)
    {
        return {Display, hz, seed, readJitterUs, withStalls};
    }
    // "ideal", "60 fps", "jitter 7", "stalls at 60 fps",
    // "display 60 Hz +-1000 us", "display 30 Hz +-500 us seed 3 with stalls".
    [[nodiscard]] std::string describe() const;
};

// How many frames ran how many world steps.
struct StepCounts {
    // frames[k]: the frames that ran k steps.
    std::vector<long> frames;

    void add(int steps);
    [[nodiscard]] long total() const;
    [[nodiscard]] long of(int steps) const;
    // The share of the frames that ran this many steps; 0 without frames.
    [[nodiscard]] double share(int steps) const;
    // "1:3590,2:10": K:N for every step count K that N > 0 frames ran, K
    // ascending; empty without frames.
    [[nodiscard]] std::string describe() const;
};

// How the game is started.
struct Options {
    // A window size other than the settings file's (0: as the file says).
    // The game then runs in a temporary working directory whose assets/
    // links to the real files but holds its own settings.ini. Rendering
    // costs about the window's pixel count; the game plays the same.
    int windowWidth = 0;
    int windowHeight = 0;
    // Render one frame in this many (1: every frame). The game plays the same
    // whichever frames are drawn; drawing is most of a frame's cost.
    int renderEvery = 1;
    Clock clock;
    // What the game's own work takes on the clock, as on a player's machine:
    // the first frame drawn (the driver builds its shaders then) and every
    // level build (start-up, restarts, level changes). Spent after the
    // frame's reading: a later reading within the frame sees it.
    double firstFrameSeconds = 0.0;
    double levelBuildSeconds = 0.0;
};

class Game {
public:
    // The frame time of the ideal clock, in real seconds.
    static constexpr double frameTime = 1.0 / 60.0;

    // Runs the game's start-up (settings, window, shaders, level 1) in the
    // working directory, which holds assets/.
    explicit Game(const Options& options = Options());
    // Shuts the game down the way the program does, if that has not happened.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // One frame of the real loop. False once the loop has ended (the player
    // ended the game on the closing screen); later calls do nothing.
    bool frame();
    // Frames until `done` holds after a frame, at most maxFrames. True when
    // it held.
    bool runUntil(const std::function<bool()>& done, int maxFrames);
    // The program's shut-down; the exit code the program would return.
    int shutdown();

    // The next frame comes this many seconds late, as when the machine
    // stalls or the process is stopped for a while.
    void stall(double seconds) { stallSeconds += seconds; }
    // Draw one frame in n from the next frame on (1: every frame).
    void setRenderEvery(int n) { renderEvery = n < 1 ? 1 : n; }

    [[nodiscard]] bool loopRunning() const { return running; }
    [[nodiscard]] long frameCount() const { return frames; }
    // Seconds on the clock the game reads since start-up.
    [[nodiscard]] double realTime() const { return now - startTime; }
    // Seconds of game time the physics world has simulated since start-up.
    [[nodiscard]] double gameTime();
    // How many world steps the next frame will run, as the game's clock
    // counts them.
    [[nodiscard]] int stepsNextFrame() const;
    // How many world steps the latest frame ran.
    [[nodiscard]] int stepsLastFrame() const { return lastSteps; }
    // Whether the latest frame came after a stall (the clock's own or
    // `stall`): its real time is far more than a frame's.
    [[nodiscard]] bool lastFrameStalled() const { return lastStalled; }
    // The steps of every frame since start-up or the latest reset.
    [[nodiscard]] const StepCounts& stepCounts() const { return allSteps; }
    // The same without the frames that came after a stall and without the
    // game's first frame: the frames that a steady clock paces.
    [[nodiscard]] const StepCounts& steadyStepCounts() const { return steadySteps; }
    void resetStepCounts()
    {
        allSteps = StepCounts();
        steadySteps = StepCounts();
    }

    // ---- Input, as a player gives it ------------------------------------
    // Held keys read as down until released.
    void hold(int key);
    void release(int key);
    void releaseAll();
    [[nodiscard]] bool isHeld(int key) const;
    // A key press delivered by the next frame's event poll.
    void press(int key);
    // A key pressed and released again within the next frame's event poll:
    // a tap shorter than a frame.
    void tap(int key);
    // The cursor position that the next frames read, in window pixels
    // (origin top-left).
    void moveCursor(glm::vec2 position);
    [[nodiscard]] glm::vec2 cursor() const { return cursorPosition; }
    // Mouse button 0 goes down or up in the next frame's event poll.
    void mouseDown();
    void mouseUp();

    // Every frame from now on notes its input and the ball in `recording()`.
    void startRecording()
    {
        recordingOn = true;
        recorded = RecordedRun();
    }
    [[nodiscard]] const RecordedRun& recording() const { return recorded; }
    // One frame with exactly this input (held keys, cursor, events).
    bool replay(const FrameInput& input);

    // ---- What the game shows --------------------------------------------
    [[nodiscard]] App& app() { return *appState; }
    [[nodiscard]] SceneManager& levels();
    [[nodiscard]] Scene& scene();
    [[nodiscard]] Player* ball();
    [[nodiscard]] glm::vec3 ballPosition();
    [[nodiscard]] glm::vec3 ballVelocity();
    [[nodiscard]] int state();
    [[nodiscard]] int level();
    // The camera the scene renders with.
    [[nodiscard]] Camera& camera();
    // The follow camera as the next frame will place it (behind where the
    // ball will be), which is the camera the next frame's picking ray uses.
    // The ball is taken to keep its velocity, or with `level` to keep its
    // height (it lands or climbs within the frame).
    [[nodiscard]] Camera nextFrameCamera(bool level = false);

    // The window position of a world point seen by the camera; empty when
    // the point is behind the camera or outside the window.
    [[nodiscard]] std::optional<glm::vec2> project(const Camera& cam, glm::vec3 world) const;
    // The game object that the picking ray through `windowPos` hits, as the
    // game casts it from that camera; null on a miss or an actor without one.
    [[nodiscard]] Object3D* pickAt(const Camera& cam, glm::vec2 windowPos);

    // The scene's objects of class T, in scene order (children of the scene
    // only, which is where every course piece lives).
    template <class T>
    [[nodiscard]] std::vector<T*> find()
    {
        std::vector<T*> found;
        for (Object* child : sceneChildren())
            if (auto* object = dynamic_cast<T*>(child))
                found.push_back(object);
        return found;
    }

private:
    [[nodiscard]] const std::vector<Object*>& sceneChildren();
    void deliverEvents();
    void leaveRunDirectory();
    // The clock's reading for the next frame; `state` is the jitter generator's.
    [[nodiscard]] double nextReading(unsigned& state) const;
    void advanceClock();
    // The clock as the game reads it: the work done since the latest reading
    // has taken its time.
    double readClock();
    // Spends the work's time that no reading has seen yet.
    void settleWork();
    // The clock moves on by this much real time.
    void spend(double seconds);

    // Set when the game runs in a directory of its own.
    std::filesystem::path homeDirectory;
    std::filesystem::path runDirectory;
    std::unique_ptr<App> appState;
    int renderEvery = 1;
    Clock clock;
    double startTime = 0.0;
    double now = 0.0;
    unsigned jitterState = 1;
    // The clock of the Display kind.
    std::unique_ptr<DisplayClock> displayClock;
    double stallSeconds = 0.0;
    double firstFrameSeconds = 0.0;
    double levelBuildSeconds = 0.0;
    long buildsSpent = 0;
    // Set while the first drawn frame runs: its readings after the first
    // see its drawing's time.
    bool drawingFirstFrame = false;
    int readingsThisFrame = 0;
    int lastSteps = 0;
    bool lastStalled = false;
    StepCounts allSteps;
    StepCounts steadySteps;
    long frames = 0;
    bool running = true;
    bool shutDown = false;
    int exitCode = 0;
    glm::vec2 cursorPosition{0.0f};
    std::vector<int> heldKeys;
    std::vector<InputEvent> pendingEvents;
    bool recordingOn = false;
    RecordedRun recorded;
};

} // namespace harness
