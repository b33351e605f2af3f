#pragma once

#include "engine/Camera.h"
#include "game/PostProcess.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class Player;
class Scene;
class SceneManager;

// The run-long state of the cameras, picking and end screens.
struct FrameLogicState {
    // Of the latest frame that followed the ball.
    glm::vec3 camPos{0.0f};
    glm::vec3 ballPosGLM{0.0f};
    glm::vec3 mousePos{0.0f};

    std::unique_ptr<Camera> debugCamera;
    bool debugMode = false;
    // Units the free camera moves per 1/60 s, from 0.01 to 100.
    float debugSpeed = 1.0f;
    // The scene's camera while the free camera is on.
    Camera* previousCamera = nullptr;
};

// What the frame read right after the level update. The camera is the one
// active at that moment and serves the whole frame, even if F4 swaps it.
struct FrameView {
    Player* ball = nullptr;
    Scene* scene = nullptr;
    int state = 0;
    Camera* activeCamera = nullptr;
};

// The window size in pixels and the length of the picking ray.
struct FrameSettings {
    float width = 800.0f;
    float height = 800.0f;
    float farPlane = 80.0f;
};

// Time scales of the three kinds of frame.
constexpr float kPlayingTimeScale = 1.75f;
constexpr float kEndScreenTimeScale = 0.035f;
constexpr float kFreeCameraTimeScale = 0.0f;

// The frame's reading after the level update: ball, world, state, camera.
[[nodiscard]] FrameView readFrame(SceneManager& sceneManager);

// Places the follow camera behind the ball, or flies the free camera.
void placeCamera(FrameLogicState& s, const FrameView& view, std::vector<TextInfo>& txtInfo);
// F4 switches the free camera on or off.
void switchFreeCamera(FrameLogicState& s, const FrameView& view);
// Casts the ray through the cursor and passes click, release or hover on.
void pickObject(const FrameLogicState& s, Scene& scene, const FrameSettings& settings,
                std::vector<TextInfo>& txtInfo);
// One frame of the end screen of `state`: slows time, raises the blur, shows
// the lines and acts on SPACE. False when the player ends the game; the
// frame's lines are then dropped.
[[nodiscard]] bool runEndScreen(int state, float& fade, SceneManager& sceneManager, const FrameSettings& settings,
                                std::vector<TextInfo>& txtInfo);

// The frame's game logic after the level update: cameras, F4, picking in the
// Playing state, end screens otherwise. False when the player ends the game.
[[nodiscard]] bool runFrameLogic(FrameLogicState& s, SceneManager& sceneManager, const FrameView& view,
                                 float& fade, const FrameSettings& settings, std::vector<TextInfo>& txtInfo);
