/*
 * Builds the follow camera and the level manager, resets the frame-logic state with its own free
 * camera, and runs each frame's update. appCreateCameraAndLevels needs the phong shaders and the
 * clock in place, because it hands their pointers and the clock to the SceneManager.
 * appUpdateFrame always advances the level before the frame logic reads the ball, scene and state.
 */
#include "game/App.h"

#include "engine/Camera.h"
#include "game/FrameLogic.h"
#include "game/SceneManager.h"

#include <glm/glm.hpp>

void appCreateCameraAndLevels(App& app)
{
    const auto w = static_cast<float>(app.width);
    const auto h = static_cast<float>(app.height);
    app.mainCam = std::make_unique<Camera>(app.fov, w, h, app.nearPlane, app.farPlane, glm::vec3(1.0f, 0.4f, 0.9f));
    app.sceneManager = std::make_unique<SceneManager>(app.phong.get(), app.phongInstancing.get(), app.mainCam.get());
    // The level manager reads the same clock as Time, so tests that replace App::clock drive the
    // levels too.
    app.sceneManager->setClock(app.clock);
    // The ball rolls along +x: the camera looks that way.
    app.mainCam->transform.rotate(glm::radians(-90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

void appCreateFrameState(App& app)
{
    // Starts with the free camera off, speed 1 and no saved camera.
    app.frameLogic = FrameLogicState{};
    app.frameLogic.debugCamera = std::make_unique<Camera>(app.fov, static_cast<float>(app.width),
                                                          static_cast<float>(app.height), app.nearPlane, app.farPlane);
}

void appNextLevel(App& app) { app.sceneManager->nextLevel(); }

void appPreviousLevel(App& app) { app.sceneManager->previousLevel(); }

bool appUpdateFrame(App& app)
{
    // The update runs first, so readFrame sees this frame's ball position and game state.
    app.sceneManager->update();
    const FrameView view = readFrame(*app.sceneManager);
    const FrameSettings settings{static_cast<float>(app.width), static_cast<float>(app.height), app.farPlane};
    return runFrameLogic(app.frameLogic, *app.sceneManager, view, app.fade, settings, app.txtInfo);
}
