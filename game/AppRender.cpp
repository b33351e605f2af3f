#include "game/App.h"

#include "engine/Camera.h"
#include "game/SceneManager.h"
#include "game/ShadowPasses.h"

void appCreateRenderTargets(App& app) {
    app.targets = createRenderTargets(app.width, app.height);
}

void appCreateLights(App& app) {
    app.dir = makeDirectionalLight();
    app.point = makePointLight();
    app.lights = {app.dir, app.point};
    app.lightsUBO = createLightsBuffer(app.lights);
}

void appBeginHudLines(App& app) {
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

    const glm::vec3 clearColor = app.mainCam->getClearColor();
    renderScenePass(app.targets, scene, clearColor, app.width, app.height);
    markRenderPass("scene");

    const PostProcessPrograms programs{app.screen.get(), app.blur.get(), app.filter.get(), app.bloom.get()};
    const PostProcessFrame frame{app.width, app.height, clearColor, app.sceneManager->getThreshold(), app.fade};
    postProcess(app.targets, programs, *app.plane, frame, app.txtInfo, *app.robotoTxt);
}
