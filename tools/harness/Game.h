#pragma once

// The real game, started in-process on a hidden window and driven frame by
// frame: the clock advances by exactly 1/60 s per frame, keys are held or
// pressed and the mouse moves and clicks through the same input paths that
// the window's events take. Everything the game does in a frame (level
// update, cameras, picking, end screens, rendering) is the game's own code.

#include "engine/Object.h"
#include "game/App.h"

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

// Thrown when the game's start-up fails.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
};

class Game {
public:
    // The frame time of every frame, in unscaled seconds.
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

    // Draw one frame in n from the next frame on (1: every frame).
    void setRenderEvery(int n) { renderEvery = n < 1 ? 1 : n; }

    [[nodiscard]] bool loopRunning() const { return running; }
    [[nodiscard]] long frameCount() const { return frames; }

    // ---- Input, as a player gives it ------------------------------------
    // Held keys read as down until released.
    void hold(int key);
    void release(int key);
    void releaseAll();
    [[nodiscard]] bool isHeld(int key) const;
    // A key press delivered by the next frame's event poll.
    void press(int key);
    // The cursor position that the next frames read, in window pixels
    // (origin top-left).
    void moveCursor(glm::vec2 position);
    [[nodiscard]] glm::vec2 cursor() const { return cursorPosition; }
    // Mouse button 0 goes down or up in the next frame's event poll.
    void mouseDown();
    void mouseUp();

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
    [[nodiscard]] Camera nextFrameCamera();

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
    void advanceClock();

    // Set when the game runs in a directory of its own.
    std::filesystem::path homeDirectory;
    std::filesystem::path runDirectory;
    std::unique_ptr<App> appState;
    int renderEvery = 1;
    double now = 0.0;
    long frames = 0;
    bool running = true;
    bool shutDown = false;
    int exitCode = 0;
    glm::vec2 cursorPosition{0.0f};
    std::vector<int> heldKeys;
    std::vector<std::function<void(GLFWwindow*)>> pendingEvents;
};

} // namespace harness
