/*
 * Creates the off-screen targets and the lights buffer at start-up, and draws each frame in three
 * stages: the shadow maps, the scene into the targets, then the post-process that composes the
 * image and draws the HUD lines. txtInfo is emptied by appBeginHudLines, filled by the frame logic
 * and consumed by postProcess.
 */
#include "game/App.h"

#include "engine/Camera.h"
#include "game/SceneManager.h"
#include "game/ShadowPasses.h"

std::string appCreateRenderTargets(App& app) {
    // Errors of earlier steps went to the debug output; only those of the
    // targets count here.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // The targets take the window size, so a resize would need new targets.
    app.targets = createRenderTargets(app.width, app.height);
    const std::string problem = renderTargetsProblem(app.targets);
    if (problem.empty()) {
        // An empty string means the targets are usable and start-up goes on.
        return problem;
    }
    return "The render targets of a " + std::to_string(app.width) + " x " + std::to_string(app.height) +
           " window could not be made: " + problem;
}

void appCreateLights(App& app) {
    app.dir = makeDirectionalLight();
    app.point = makePointLight();
    // The buffer holds copies of dir and point in this order.
    app.lights = {app.dir, app.point};
    // The buffer is filled once from these values.
    app.lightsUBO = createLightsBuffer(app.lights);
}

void appBeginHudLines(App& app) {
    // Without this the lines of earlier frames would pile up and be drawn again.
    app.txtInfo.clear();
}

void appRenderFrame(App& app) {
    Scene* scene = app.sceneManager->getScene();
    markRenderPass("update");

    // The shadow box follows the follow camera, also while the free camera flies.
    const ShadowFrame shadows{app.targets.dfb,
                              app.targets.pfb,
                              app.frameLogic.camPos,
                              app.mainCam->transform.getMatrix(),
                              glm::vec3(app.dir.position),
                              glm::vec3(app.point.position)};
    renderShadowPasses(shadows, scene, app.shadow_simple.get(), app.shadow_cube.get(), app.phong.get());
    markRenderPass("point shadow");

    // The same colour clears the scene pass and feeds the post-process.
    const glm::vec3 clearColor = app.mainCam->getClearColor();
    renderScenePass(app.targets, scene, clearColor, app.width, app.height);
    markRenderPass("scene");

    const PostProcessPrograms programs{app.screen.get(), app.blur.get(), app.filter.get(), app.bloom.get()};
    // fade is the end-screen blur raised by runEndScreen; the threshold comes from the current
    // level.
    const PostProcessFrame frame{app.width, app.height, clearColor, app.sceneManager->getThreshold(), app.fade};
    postProcess(app.targets, programs, *app.plane, frame, app.txtInfo, *app.robotoTxt);
}
