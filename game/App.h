#pragma once

// The run-long state of the game and the three phases of a run: start-up, one
// frame, shut-down. main() only calls runGame(); tests and the gameplay
// harness drive the phases themselves.
//
// Fields are grouped in the order start-up creates them, so that the struct's
// destruction (reverse declaration order) releases them in reverse order of
// construction. Each group names the file whose functions fill it.

struct GLFWwindow;

#include "engine/Camera.h"
#include "game/FrameLogic.h"
#include "game/Light.h"
#include "game/PostProcess.h"
#include "game/RenderTargets.h"
#include "game/SceneManager.h"
#include "engine/Mesh.h"
#include "engine/TextRenderer.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Shader;

struct App {
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- Settings (App.cpp) --------------------------------------------
    int width = 800;
    int height = 800;
    std::string window_title = "Tavix";
    float fov = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 80.0f;

    // ---- Window (App.cpp) ----------------------------------------------
    GLFWwindow* window = nullptr;

    // ---- Shader programs, in registry order (App.cpp) --------------------
    std::unique_ptr<Shader> phong;
    std::unique_ptr<Shader> phongInstancing;
    std::unique_ptr<Shader> screen;
    std::unique_ptr<Shader> blur;
    std::unique_ptr<Shader> shadow_simple;
    std::unique_ptr<Shader> shadow_cube;
    std::unique_ptr<Shader> freetype;
    std::unique_ptr<Shader> filter;
    std::unique_ptr<Shader> bloom;

    // ---- Screen quad (AppText.cpp) ---------------------------------------
    // Covers clip space from -1 to 1; every screen-space pass draws it.
    std::shared_ptr<Mesh> plane;

    // ---- Render targets and lights (AppRender.cpp) -----------------------
    // mfb ... pdb: the five off-screen targets of every frame.
    RenderTargets targets;
    Light dir = makeDirectionalLight();
    Light point = makePointLight();
    // dir, then point, as the lights buffer holds them.
    std::vector<Light> lights;
    GLuint lightsUBO = 0;

    // ---- Main camera and level manager (AppLevels.cpp) -------------------
    // The follow camera; also gives the scene pass its clear colour.
    std::unique_ptr<Camera> mainCam;
    // Owns the physics world and the current level.
    std::unique_ptr<SceneManager> sceneManager;

    // ---- Text renderer and HUD projection (AppText.cpp) ------------------
    std::unique_ptr<TextRenderer> robotoTxt;
    // HUD pixels with the origin at the bottom-left corner.
    glm::mat4 projection{1.0f};

    // ---- Frame state of the cameras, picking and end screens, free camera (AppLevels.cpp)
    FrameLogicState frameLogic;

    // ---- HUD lines of the current frame (AppRender.cpp) ------------------
    std::vector<TextInfo> txtInfo;

    // ---- Loop (App.cpp) --------------------------------------------------
    // End-screen blur amount, 0 to 1; the level keys reset it.
    float fade = 0.0f;
    // Whether a frame was presented yet.
    bool frameShown = false;

    // ---- Seams for tests and the gameplay harness -----------------------
    // The clock read by Time at start-up and every frame, in seconds.
    std::function<double()> clock;
    // Delivers the frame's window events (and with them Input's callbacks).
    std::function<void()> pollEvents;
    // A hidden window for runs that nobody watches.
    bool visibleWindow = true;
    // Whether the next frame is rendered and presented. Long scripted runs
    // render only some frames: the game's logic does not depend on drawing.
    bool renderFrame = true;
};

// Start-up up to the first frame. 0: ready. 1: a start-up gate failed; its
// message was printed and the console pause done.
[[nodiscard]] int appStartup(App& app);
// One frame. False when the loop ends: the window was asked to close, or the
// player ended the game (then nothing is rendered in that frame).
[[nodiscard]] bool appFrame(App& app);
// Framework clean-up and the window's destruction; the App's fields go with
// it. The process's exit code after a run that reached the end of its loop.
int appShutdown(App& app);
// The whole program: start-up, frames until the end, shut-down. The process's
// exit code.
[[nodiscard]] int runGame();

// Steps that belong to the subsystems, called where they stand in start-up
// and in the frame.
// AppText.cpp
void appCreateScreenQuad(App& app);
void appCreateTextRenderer(App& app);
// AppRender.cpp
// Empty, or why the targets cannot serve a frame: start-up stops there.
[[nodiscard]] std::string appCreateRenderTargets(App& app);
void appCreateLights(App& app);
void appBeginHudLines(App& app);
void appRenderFrame(App& app);
// AppLevels.cpp
void appCreateCameraAndLevels(App& app);
void appCreateFrameState(App& app);
void appNextLevel(App& app);
void appPreviousLevel(App& app);
// False when the player ended the game: the loop ends without rendering.
[[nodiscard]] bool appUpdateFrame(App& app);
