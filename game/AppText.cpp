/*
 * Creates the screen quad every post-process pass draws, and the HUD text renderer with its pixel
 * projection.
 */
#include "game/App.h"

#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/TextRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

void appCreateScreenQuad(App& app) {
    app.plane = Mesh::createQuad(2.0f, 2.0f);
    uploadMesh(app.plane);
}

void appCreateTextRenderer(App& app) {
    // The freetype shader must exist before this call.
    app.robotoTxt = std::make_unique<TextRenderer>("assets/fonts/robo.ttf", 45, app.freetype.get());
    app.projection = glm::ortho(0.0f, float(app.width), 0.0f, float(app.height));
    // Set once; a window resize would leave the HUD projection at the start-up size.
    app.freetype->setUniform("projection", app.projection);
}
