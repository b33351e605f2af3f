#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <array>

class Scene;
class Shader;

// Near and far plane of the point light's cube map.
constexpr float kPointShadowNear = 1.0f;
constexpr float kPointShadowFar = 25.0f;

// The directional light's shadow box of one frame: an orthographic box
// 16 units ahead of the follow camera, seen from the light.
struct DirectionalShadowBox {
    glm::vec3 pos;       // centre of the box
    glm::vec3 delta;     // from the centre towards the light
    glm::mat4 lightProj;
    glm::mat4 lightView;
};

// camPos is the follow camera's position, cameraMatrix its pose (its z column
// points backwards) and lightDirection the way the light travels.
[[nodiscard]] DirectionalShadowBox directionalShadowBox(glm::vec3 camPos, const glm::mat4& cameraMatrix,
                                                        glm::vec3 lightDirection);

// The six cube-face matrices (projection times view) around a point light,
// in the cube map's face order.
[[nodiscard]] std::array<glm::mat4, 6> pointShadowTransforms(glm::vec3 lightPosition);

// Renders the scene's depth as seen through projection x view into the
// framebuffer. Every Object3D draws with the program meanwhile.
// Afterwards framebuffer 0 is bound, no program overrides the objects' own,
// the scene's camera is the one it had before, and the viewport is left at
// the shadow map's size.
void renderDirectionalShadow(GLuint framebuffer, glm::mat4 projection, glm::mat4 view, Scene* scene,
                             Shader* program);

// Renders every object's distance from the light into the cube-map
// framebuffer in one pass, through the program's geometry stage. Sets
// "farPlane" on every program that has it. Leaves the same state as above.
void renderPointShadow(GLuint framebuffer, glm::vec3 lightPosition, Scene* scene, Shader* program);

// Both shadow passes of a frame with front faces culled, then the lookups on
// the scene program: "lightVP[0]", and the texture units of the two maps.
// camPos and cameraMatrix are the follow camera's, even while the free
// camera flies.
struct ShadowFrame {
    GLuint dfb;
    GLuint pfb;
    glm::vec3 camPos;
    glm::mat4 cameraMatrix;
    glm::vec3 lightDirection;
    glm::vec3 pointLightPosition;
};
void renderShadowPasses(const ShadowFrame& frame, Scene* scene, Shader* shadowSimple, Shader* shadowCube,
                        Shader* phong);
