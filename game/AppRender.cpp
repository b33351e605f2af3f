#include "game/App.h"

void appCreateRenderTargets(App&) {
    // The five render targets and the "pfb value: ... pdb: ..." line.
}

void appCreateLights(App&) {
    // The two lights, their uniform buffer on binding point 3 and "numLights".
}

void appBeginHudLines(App&) {
    // Every frame starts with an empty list of HUD lines.
}

void appRenderFrame(App&) {
    // Shadow passes, the scene pass, resolve, bloom, end-screen blur, the HUD
    // lines and the copy to the window.
}
