#include "game/App.h"

void appCreateScreenQuad(App&) {
    // The full-screen quad: Mesh::createQuad(2, 2), uploaded once.
}

void appCreateTextRenderer(App&) {
    // The HUD font ("assets/fonts/robo.ttf" at 45 pixels on the freetype
    // program) and the HUD's orthographic projection over width x height.
}
