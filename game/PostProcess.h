#pragma once

#include "game/RenderTargets.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>
#include <vector>

class Mesh;
class Scene;
class Shader;
class TextRenderer;

// One HUD line in window pixels, origin at the bottom-left corner: x is the
// left edge, y the baseline; the font is rasterised at 45 pixels and scale
// multiplies it.
struct TextInfo {
    std::string text;
    float x;
    float y;
    float scale;
    glm::vec3 color;

    // position carries x, y and the scale.
    TextInfo(std::string text, glm::vec3 position, glm::vec3 color);
};

// The scene pass: the active camera's view of the scene into the
// multisampled target, with the two shadow maps on texture units 3 and 4.
void renderScenePass(const RenderTargets& targets, Scene* scene, glm::vec3 clearColor, int width, int height);

struct PostProcessPrograms {
    Shader* screen;
    Shader* blur;
    Shader* filter;
    Shader* bloom;
};

struct PostProcessFrame {
    int width;
    int height;
    glm::vec3 clearColor; // what every full-screen step clears to first
    glm::vec3 threshold;  // the level's bright-pass vector
    float fade;           // end-screen blur, 0 while playing
};

// Resolve, bright pass, bloom blur, bloom combine, end-screen blur, the HUD
// lines and the copy to the window. Leaves framebuffer 0 bound and the depth
// test off.
void postProcess(const RenderTargets& targets, const PostProcessPrograms& programs, const Mesh& plane,
                 const PostProcessFrame& frame, const std::vector<TextInfo>& txtInfo, TextRenderer& text);

// Profiling tools hook in here: when set, it is called with a stage's name
// right after the stage's GL commands have been issued. Null in the game.
using RenderPassMarker = void (*)(const char* pass);
extern RenderPassMarker renderPassMarker;
void markRenderPass(const char* pass);
