#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>

// Both shadow maps are this many texels on a side (the cube map per face).
constexpr int kShadowMapSize = 1024;

// What a window costs the game, estimated before the window is made as a
// base plus bytes for each of its pixels. Measured with Mesa's software
// renderer, where the three screen-sized targets (the multisampled scene,
// the resolved scene and the bloom images), the copies and the window
// buffers the driver keeps for them all live in the game's own memory: the
// game peaked at 210 MB at 800 x 800, 502 MB at 2560 x 1440, 946 MB at
// 3840 x 2160, 1.57 GB at 5120 x 2880 and 3.35 GB at 7680 x 4320, which is
// about 147 MB and 96.4 bytes a pixel. With a graphics card most of the
// per-pixel part is on the card instead, so the estimate errs high there.
//
// The base: code, driver, shaders, levels, shadow maps and text, rounded up
// so that the estimate stays above every peak measured.
constexpr std::uint64_t kGameBaseBytes = std::uint64_t(160) << 20;
// For each pixel of the window.
constexpr std::uint64_t kScreenTargetBytesPerPixel = 96;

// A framebuffer with a 4-sample colour texture and a 4-sample depth-stencil
// renderbuffer. Leaves framebuffer 0 bound.
void createMultisampleTarget(GLuint* framebuffer, GLuint* colour, GLuint* renderbuffer, int width, int height);

// A framebuffer with two 8-bit RGB colour textures (the second one attached)
// and a depth texture. Leaves framebuffer 0 bound.
void createColorTargets(GLuint* framebuffer, GLuint* colour1, GLuint* colour2, GLuint* depth, int width,
                        int height);

// A framebuffer with a depth cube map as a layered attachment and no colour.
// Leaves framebuffer 0 bound.
void createDepthCubeTarget(GLuint* framebuffer, GLuint* cube);

// The five off-screen targets of a frame, made once at start-up and never
// released: the multisampled scene, the directional shadow map, the resolved
// scene, the bloom images and the point-light cube map.
struct RenderTargets {
    GLuint mfb = 0, mcb1 = 0, mrb = 0;
    GLuint dfb = 0, dcb1 = 0, dcb2 = 0, ddb = 0;
    GLuint nfb = 0, ncb1 = 0, ncb2 = 0, ndb = 0;
    GLuint bloomfb = 0, bloomcb1 = 0, bloomcb2 = 0, bloomrbo = 0;
    GLuint pfb = 0, pdb = 0;
};

// Creates the five targets in the order above, the screen-sized ones at
// width x height, and prints the names of the point-shadow target.
[[nodiscard]] RenderTargets createRenderTargets(int width, int height);

// Why the targets cannot serve a frame: every one that is not complete and
// the OpenGL errors raised since errors were last read, among them
// GL_OUT_OF_MEMORY. Empty when every target is complete and the driver ran
// out of no memory. Reads (and so clears) the OpenGL error flags.
[[nodiscard]] std::string renderTargetsProblem(const RenderTargets& targets);
