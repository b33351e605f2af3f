#include "game/App.h"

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

void appRenderFrame(App&) {
    // Shadow passes, the scene pass, resolve, bloom, end-screen blur, the HUD
    // lines and the copy to the window.
}
