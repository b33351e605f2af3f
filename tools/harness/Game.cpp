/*
 * Drives the real game one frame at a time, with the harness standing in for the clock, the event
 * poll and, on request, the working directory. The constructor can move into a temporary directory
 * with its own settings.ini, then hands the app two hooks: a clock reading and an event poll. Each
 * frame() first moves the clock (nextReading, advanceClock), then runs appFrame. While the frame
 * runs, readClock charges level builds and the first drawn frame through spend. Input is queued by
 * the public input calls and reaches the game only when it polls, through deliverEvents.
 */
#include "tools/harness/Game.h"

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "framework/DataFile.h"
#include "game/Object3D.h"
#include "game/Player.h"
#include "game/Scene.h"
#include "game/SceneManager.h"
#include "game/physics/PhysicsWorld.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cmath>

namespace harness {

namespace {

// The camera stands this far behind and above the ball.
const glm::vec3 followOffset(-6.0f, 1.0f, 0.0f);

// A working directory whose assets/ links to every entry of the current
// one's, except settings.ini, which it writes with the window size replaced.
std::filesystem::path makeRunDirectory(int width, int height)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::absolute("assets");
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer; the
    // filled-in string is the directory made.
    std::string pattern = (fs::temp_directory_path() / "tavix-harness-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw StartupError("cannot make a temporary working directory");
    const fs::path dir = pattern;
    fs::create_directory(dir / "assets");
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "settings.ini")
            fs::create_symlink(entry.path(), dir / "assets" / entry.path().filename());

    // Read as the game reads it: a settings file that is no regular file is
    // taken as empty instead of blocking the harness.
    std::string settings;
    // The settings file is rewritten line by line. The width and height lines of [window] are
    // dropped, and new ones go right after its header line. For example,
    // "[window]\nwidth=800\nheight=600" with 1280x720 becomes "[window]\nwidth=1280\nheight=720".
    // A file with no [window] section gets one appended.
    if (!readDataFile((source / "settings.ini").string(), kSettingsFileLimit, settings))
        settings.clear();
    std::istringstream in(settings);
    std::ofstream out(dir / "assets" / "settings.ini");
    std::string line;
    std::string section;
    bool sized = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            section = line;
        const bool inWindow = section == "[window]";
        if (inWindow && line.rfind("width", 0) == 0)
            continue;
        if (inWindow && line.rfind("height", 0) == 0)
            continue;
        out << line << "\n";
        if (inWindow && !sized) {
            out << "width=" << width << "\nheight=" << height << "\n";
            sized = true;
        }
    }
    if (!sized)
        out << "[window]\nwidth=" << width << "\nheight=" << height << "\n";
    return dir;
}

} // namespace

std::string Clock::describe() const
{
    char text[64];
    switch (kind) {
    case Ideal:
        return "ideal";
    case Steady:
        std::snprintf(text, sizeof text, "%g fps", fps);
        return text;
    case Jitter:
        std::snprintf(text, sizeof text, "jitter %u", seed);
        return text;
    case Stall:
        std::snprintf(text, sizeof text, "stalls at %g fps", fps);
        return text;
    case Display: {
        std::snprintf(text, sizeof text, "display %g Hz +-%g us", fps, readJitterUs);
        std::string name = text;
        // Seed 1 is the default, so it is left out of the name.
        if (seed != 1)
            name += " seed " + std::to_string(seed);
        if (withStalls)
            name += " with stalls";
        return name;
    }
    }
    return "?";
}

void StepCounts::add(int steps)
{
    // Negative counts are ignored. Otherwise the vector grows to hold the index: add(3) on an
    // empty one gives [0,0,0,1].
    if (steps < 0)
        return;
    if (frames.size() <= static_cast<std::size_t>(steps))
        frames.resize(static_cast<std::size_t>(steps) + 1, 0);
    ++frames[static_cast<std::size_t>(steps)];
}

long StepCounts::total() const
{
    long sum = 0;
    for (long n : frames)
        sum += n;
    return sum;
}

long StepCounts::of(int steps) const
{
    return steps >= 0 && static_cast<std::size_t>(steps) < frames.size() ? frames[static_cast<std::size_t>(steps)] : 0;
}

double StepCounts::share(int steps) const
{
    const long all = total();
    // For example, 3590 frames of one step out of 3600 give about 0.997.
    return all > 0 ? static_cast<double>(of(steps)) / static_cast<double>(all) : 0.0;
}

std::string StepCounts::describe() const
{
    std::string text;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (frames[k] == 0)
            continue;
        if (!text.empty())
            text += ",";
        text += std::to_string(k) + ":" + std::to_string(frames[k]);
    }
    return text;
}

Game::Game(const Options& options)
    : appState(std::make_unique<App>()), renderEvery(std::max(1, options.renderEvery)), clock(options.clock),
      jitterState(options.clock.seed), firstFrameSeconds(std::max(0.0, options.firstFrameSeconds)),
      levelBuildSeconds(std::max(0.0, options.levelBuildSeconds))
{
    // The display clock starts at startTime, which is still 0.0 here. Its readings replace
    // nextReading's for this kind.
    if (clock.kind == Clock::Display)
        displayClock =
            std::make_unique<DisplayClock>(startTime, clock.fps, clock.readJitterUs, clock.seed, clock.withStalls);
    if (options.windowWidth > 0 && options.windowHeight > 0) {
        homeDirectory = std::filesystem::current_path();
        // The run directory is entered before appStartup, so start-up reads the rewritten
        // settings.ini.
        runDirectory = makeRunDirectory(options.windowWidth, options.windowHeight);
        std::filesystem::current_path(runDirectory);
    }
    appState->visibleWindow = false;
    // These hooks capture this, which is why Game cannot be copied.
    appState->clock = [this] { return readClock(); };
    appState->pollEvents = [this] { deliverEvents(); };
    if (appStartup(*appState) != 0) {
        shutDown = true;
        // A throwing constructor runs no destructor, so the directory is left here. Setting
        // shutDown keeps appShutdown from ever running for a failed start.
        leaveRunDirectory();
        throw StartupError("the game's start-up failed");
    }
}

Game::~Game()
{
    if (!shutDown)
        shutdown();
    // The game's objects go before their files' directory does.
    appState.reset();
    leaveRunDirectory();
    Input::reset();
}

void Game::leaveRunDirectory()
{
    if (runDirectory.empty())
        return;
    // The error_code overloads keep this from throwing, since the destructor calls it. Clearing
    // the path makes a second call do nothing.
    std::error_code ignored;
    std::filesystem::current_path(homeDirectory, ignored);
    std::filesystem::remove_all(runDirectory, ignored);
    runDirectory.clear();
}

double Game::nextReading(unsigned& state) const
{
    switch (clock.kind) {
    case Clock::Ideal:
        // Ideal and Steady readings are computed from the frame count rather than summed frame by
        // frame, so rounding does not build up. Frame 119 at 60 fps reads startTime + 2.0.
        return startTime + static_cast<double>(frames + 1) * frameTime;
    case Clock::Steady:
        return startTime + static_cast<double>(frames + 1) / clock.fps;
    case Clock::Jitter: {
        // A small generator of our own, so that a seed means the same frame
        // times everywhere.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state scaled to [0,1). A u of 0.5 gives a frame of 1/70 +
        // 0.5·(1/50 − 1/70) ≈ 0.01714 s.
        const double u = static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
        return now + 1.0 / 70.0 + u * (1.0 / 50.0 - 1.0 / 70.0);
    }
    case Clock::Stall: {
        const double next = now + 1.0 / clock.fps;
        // One frame in every ten seconds of the clock takes a second longer.
        const bool stalls = std::floor((next - startTime) / 10.0) > std::floor((now - startTime) / 10.0);
        return next + (stalls ? 1.0 : 0.0);
    }
    case Clock::Display:
        // Its own stalls are in the reading; a stall asked for is added to
        // it as for the other clocks.
        return displayClock->peek();
    }
    return now;
}

void Game::advanceClock()
{
    const double before = now;
    if (displayClock) {
        // The display's ticks go on from the new start.
        displayClock->delay(stallSeconds);
        now = displayClock->next();
    } else {
        now = nextReading(jitterState) + stallSeconds;
    }
    // Later readings of the steady clocks count from the start; the stall
    // moves the start.
    lastStalled = stallSeconds > 0.0 || (displayClock ? displayClock->stalled()
                                                      : clock.kind == Clock::Stall && now - before > 1.0);
    // Moving startTime keeps Ideal and Steady counting from the shifted start, so later frames are
    // not squeezed to catch up.
    startTime += stallSeconds;
    stallSeconds = 0.0;
}

double Game::readClock()
{
    // Each level build not yet charged costs levelBuildSeconds. Two new builds at 0.5 s each spend
    // 1.0 s, and the reading then returns the moved clock.
    if (appState->sceneManager && levels().getBuildCount() != buildsSpent) {
        spend(levelBuildSeconds * static_cast<double>(levels().getBuildCount() - buildsSpent));
        buildsSpent = levels().getBuildCount();
    }
    // The first reading of the first drawn frame does not see the drawing's cost; only later
    // readings in the same frame do.
    if (drawingFirstFrame && readingsThisFrame > 0) {
        spend(firstFrameSeconds);
        drawingFirstFrame = false;
    }
    ++readingsThisFrame;
    return now;
}

void Game::settleWork()
{
    // This counts as a later reading, so the first-frame cost is charged even if the game read the
    // clock once. It is then in place before the next frame's reading.
    readingsThisFrame = 1;
    (void)readClock();
    drawingFirstFrame = false;
}

void Game::spend(double seconds)
{
    if (seconds <= 0.0)
        return;
    // now and startTime move together, so realTime() does not grow from the spend itself. Later
    // readings count from the moved start.
    now += seconds;
    // The steady clocks count their readings from the start; a display goes
    // on ticking, and the next frame comes on the first tick after the work.
    startTime += seconds;
    if (displayClock)
        displayClock->delay(std::ceil(seconds * clock.fps) / clock.fps);
}

int Game::stepsNextFrame() const
{
    // A copy of the generator state, so peeking does not use up a random number.
    unsigned state = jitterState;
    // As the game's clock counts them, stalls included.
    return Time::peekSteps(nextReading(state) + stallSeconds);
}

double Game::gameTime() { return scene().getWorld()->simulatedTime(); }

bool Game::frame()
{
    if (!running || shutDown)
        return false;
    advanceClock();
    if (recordingOn)
        recorded.inputs.push_back(FrameInput{heldKeys, cursorPosition, pendingEvents});
    Input::setCursorOverride(cursorPosition);
    // With renderEvery 3, the frames with counts 2, 5, 8 and so on draw.
    appState->renderFrame = (frames + 1) % renderEvery == 0;
    drawingFirstFrame = appState->renderFrame && !appState->frameShown;
    readingsThisFrame = 0;
    running = appFrame(*appState);
    settleWork();
    lastSteps = Time::getStepsThisFrame();
    allSteps.add(lastSteps);
    // Frame 0 and stalled frames are left out of steadySteps, since their clock gap is not one
    // frame.
    if (frames > 0 && !lastStalled)
        steadySteps.add(lastSteps);
    ++frames;
    if (recordingOn)
        recorded.ball.emplace_back(ballPosition());
    return running;
}

bool Game::runUntil(const std::function<bool()>& done, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        // Once the loop ends, the answer is whether done holds in the final state.
        if (!frame())
            return done();
        if (done())
            return true;
    }
    return false;
}

int Game::shutdown()
{
    if (!shutDown) {
        // The exit code is kept, so later calls return it without shutting down again.
        exitCode = appShutdown(*appState);
        shutDown = true;
    }
    return exitCode;
}

void Game::hold(int key)
{
    // heldKeys holds each key at most once; release removes it whatever the count.
    if (!isHeld(key))
        heldKeys.push_back(key);
    Input::holdKey(key, true);
}

void Game::release(int key)
{
    heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), key), heldKeys.end());
    Input::holdKey(key, false);
}

void Game::releaseAll()
{
    heldKeys.clear();
    Input::releaseAllHeldKeys();
}

bool Game::isHeld(int key) const { return std::find(heldKeys.begin(), heldKeys.end(), key) != heldKeys.end(); }

void Game::press(int key) { pendingEvents.push_back({InputEvent::KeyPress, key}); }

void Game::tap(int key)
{
    pendingEvents.push_back({InputEvent::KeyPress, key});
    pendingEvents.push_back({InputEvent::KeyRelease, key});
}

void Game::moveCursor(glm::vec2 position) { cursorPosition = position; }

void Game::mouseDown() { pendingEvents.push_back({InputEvent::MouseDown, 0}); }

void Game::mouseUp() { pendingEvents.push_back({InputEvent::MouseUp, 0}); }

bool Game::replay(const FrameInput& input)
{
    // Everything is released first, so the held set is exactly the input's. Any queued events are
    // replaced rather than added to.
    releaseAll();
    for (int key : input.held)
        hold(key);
    moveCursor(input.cursor);
    pendingEvents = input.events;
    return frame();
}

void Game::deliverEvents()
{
    // The window's own events first (nobody types into the hidden window),
    // then the scripted ones, in the order they were given.
    glfwPollEvents();
    std::vector<InputEvent> events;
    // The queue is swapped out and then emptied, so anything queued during delivery waits for the
    // next poll.
    events.swap(pendingEvents);
    for (const InputEvent& event : events) {
        switch (event.kind) {
        case InputEvent::KeyPress:
            Input::keyCallback(appState->window, event.key, 0, GLFW_PRESS, 0);
            break;
        case InputEvent::KeyRelease:
            Input::keyCallback(appState->window, event.key, 0, GLFW_RELEASE, 0);
            break;
        case InputEvent::MouseDown:
            Input::mouseButtonCallback(appState->window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
            break;
        case InputEvent::MouseUp:
            Input::mouseButtonCallback(appState->window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
            break;
        }
    }
}

SceneManager& Game::levels() { return *appState->sceneManager; }

Scene& Game::scene() { return *levels().getScene(); }

const std::vector<Object*>& Game::sceneChildren() { return scene().children; }

Player* Game::ball() { return levels().getPlayer(); }

glm::vec3 Game::ballPosition()
{
    Player* player = ball();
    return player ? player->transform.getPosition() : glm::vec3(0.0f);
}

glm::vec3 Game::ballVelocity()
{
    Player* player = ball();
    return player && player->getActor() ? player->getActor()->getLinearVelocity() : glm::vec3(0.0f);
}

int Game::state() { return levels().getGameState(); }

int Game::level() { return levels().getGameStateRecord().getLevel(); }

Camera& Game::camera() { return *scene().getActiveCamera(); }

Camera Game::nextFrameCamera(bool level)
{
    Camera next = camera();
    // The ball's next position: the next frame's steps at its present
    // velocity, or at its present level.
    glm::vec3 velocity = ballVelocity();
    if (level)
        velocity.y = 0.0f;
    // Where the ball will be: its position plus velocity × fixed step × the next frame's step
    // count. At 5 units/s, two steps of 0.01 s put it 0.1 ahead. Only the copy is moved, not the
    // scene's camera.
    const glm::vec3 ahead =
        ballPosition() + velocity * Time::getFixedDeltaTime() * static_cast<float>(stepsNextFrame());
    next.transform.setPosition(ahead + followOffset);
    return next;
}

std::optional<glm::vec2> Game::project(const Camera& cam, glm::vec3 world) const
{
    const glm::mat4 viewProjection = cam.getProjection() * glm::inverse(cam.transform.getMatrix());
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    // A w of zero or below means the point is at or behind the camera.
    if (clip.w <= 0.0f)
        return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (std::abs(ndc.x) > 1.0f || std::abs(ndc.y) > 1.0f)
        return std::nullopt;
    // NDC is mapped to pixels with y flipped. NDC (0,0) on an 800×600 camera is (400,300), and
    // ndc.y = 1 is row 0.
    return glm::vec2((ndc.x + 1.0f) * 0.5f * cam.getWidth(), (1.0f - ndc.y) * 0.5f * cam.getHeight());
}

Object3D* Game::pickAt(const Camera& cam, glm::vec2 windowPos)
{
    // The same ray as the game's picking: from the camera through the point
    // under the cursor on the near plane, as long as the far plane.
    const glm::vec3 origin = cam.transform.getPosition();
    const glm::vec3 nearPoint = cam.screenToWorld(glm::vec3(windowPos, 0.0f));
    const glm::vec3 direction = glm::normalize(nearPoint - origin);
    phys::RaycastHit hit;
    if (!scene().getWorld()->raycast(origin, direction, appState->farPlane, hit) || hit.actor == nullptr)
        return nullptr;
    // The hit actor's user data is taken to be the Object3D that owns it.
    return static_cast<Object3D*>(hit.actor->getUserData());
}

} // namespace harness
