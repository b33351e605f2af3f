#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <vector>

// One light as the lit shaders read it from their uniform block (std140):
// position at byte 0, colour at 16, attenuation at 32, 48 bytes in all.
// position.w is 0 for a directional light (xyz: the direction the light
// travels) and 1 for a point light (xyz: where it stands). attenuation holds
// the constant, linear and quadratic falloff of a point light.
struct Light {
    glm::vec4 position;
    glm::vec3 color;
    float padding = 0.0f;
    glm::vec4 attenuation;

    Light(glm::vec4 position, glm::vec3 color, glm::vec4 attenuation);
};
static_assert(sizeof(Light) == 48, "Light must match the std140 layout of the shaders' light block");

// The uniform-buffer binding point of the light block in the lit shaders.
constexpr GLuint kLightsBinding = 3;

// The number of lights in the lights buffer.
extern int numLights;

// The directional light, then the point light.
[[nodiscard]] Light makeDirectionalLight();
[[nodiscard]] Light makePointLight();

// Uploads the lights into a new uniform buffer bound to the light block's
// binding point, sets numLights and sends it as the float "numLights" to every
// program that registered it. The buffer is never written again.
[[nodiscard]] GLuint createLightsBuffer(const std::vector<Light>& lights);
