/*
 * Renders the two shadow maps of a frame: a depth map of the directional light, through an
 * orthographic box that follows the camera, and a cube of distances around the point light. Each
 * pass swaps a temporary light camera into the scene and sets the global overrideShader so that
 * every object draws with the shadow program. It then renders the scene, restores the previous
 * camera and clears the override. renderShadowPasses runs the directional pass first. It then
 * hands that pass's light matrix and the maps' texture units to the scene program, and runs the
 * point pass last.
 */
#include "game/ShadowPasses.h"

#include "engine/Camera.h"
#include "engine/Shader.h"
#include "engine/Utils.h"
#include "game/Object3D.h"
#include "game/PostProcess.h"
#include "game/RenderTargets.h"
#include "game/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <string>

namespace {

// The temporary camera's own settings do not matter: the pass replaces its
// projection and puts a view matrix into its transform.
Camera makeLightCamera()
{
    Camera camera(90.0f, static_cast<float>(kShadowMapSize), static_cast<float>(kShadowMapSize), kPointShadowNear,
                  kPointShadowFar);
    // With this flag the transform's matrix serves as the view itself, which is why both passes
    // can hand it a lookAt result or identity directly.
    camera.setTransformIsView(true);
    return camera;
}

void bindShadowTarget(GLuint framebuffer)
{
    // The viewport is set to the map's size and left there, so whoever draws to the screen next
    // must set it again.
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace

DirectionalShadowBox directionalShadowBox(glm::vec3 camPos, const glm::mat4& cameraMatrix, glm::vec3 lightDirection)
{
    DirectionalShadowBox box;
    // The third column of cameraMatrix is the camera's backward axis, so subtracting 16 of it puts
    // the centre ahead: a camera at the origin looking down -z gets pos (0, 0, -16).
    box.pos = camPos - 16.0f * glm::vec3(cameraMatrix[2]);
    box.delta = -lightDirection;
    // Bottom and top are swapped on purpose: the scene pass projects with
    // the same matrix, so the mirrored map is read back consistently.
    box.lightProj = glm::ortho(-15.0f, 15.0f, 15.0f, -15.0f, -15.0f, 20.0f);
    // The eye sits 4 units from the centre towards the light. The ortho near and far of -15 and 20
    // therefore reach from 15 units behind the eye to 16 beyond the centre, over a 30 by 30
    // square.
    box.lightView = lookAt(box.pos + 4.0f * box.delta, box.pos, glm::vec3(0.0f, 1.0f, 0.0f));
    return box;
}

std::array<glm::mat4, 6> pointShadowTransforms(glm::vec3 lightPosition)
{
    struct Face {
        glm::vec3 direction;
        glm::vec3 up;
    };
    // Face order +x, -x, +y, -y, +z, -z with the GL cube-map up vectors; the geometry stage's
    // shadowMatrices[i] must follow the same order.
    static const Face kFaces[6] = {
        {{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}},
    };
    // A 90-degree field at aspect 1 makes each face's frustum meet its neighbours exactly, so the
    // six faces cover every direction.
    glm::mat4 shadowProj = glm::perspective(glm::radians(90.0f), 1.0f, kPointShadowNear, kPointShadowFar);
    std::array<glm::mat4, 6> shadowTransforms;
    for (int i = 0; i < 6; ++i)
        shadowTransforms[i] =
            shadowProj * lookAt(lightPosition, lightPosition + kFaces[i].direction, kFaces[i].up);
    return shadowTransforms;
}

void renderDirectionalShadow(GLuint framebuffer, glm::mat4 projection, glm::mat4 view, Scene* scene,
                             Shader* program)
{
    // The scene is given a pointer to lightCamera, a local, so the previous camera must be put
    // back before returning or the scene would point at a dead object.
    Camera* previous = scene->getActiveCamera();
    Camera lightCamera = makeLightCamera();
    overrideShader = program;
    lightCamera.setProjection(projection);
    lightCamera.transform.setMatrix(view);
    scene->setActiveCamera(&lightCamera);

    bindShadowTarget(framebuffer);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program->use();
    scene->render();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    scene->setActiveCamera(previous);
    overrideShader = nullptr;
}

void renderPointShadow(GLuint framebuffer, glm::vec3 lightPosition, Scene* scene, Shader* program)
{
    const std::array<glm::mat4, 6> shadowTransforms = pointShadowTransforms(lightPosition);

    Camera* previous = scene->getActiveCamera();
    Camera lightCamera = makeLightCamera();
    // Identity projection and view, because the program's geometry stage applies shadowMatrices
    // itself and the camera must add nothing.
    lightCamera.setProjection(glm::mat4(1.0f));
    lightCamera.transform.setMatrix(glm::mat4(1.0f));
    scene->setActiveCamera(&lightCamera);

    bindShadowTarget(framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program->use();
    // The scene pass compares against the same far plane.
    Shader::setUniformToAll("farPlane", kPointShadowFar);
    program->setUniform("lightPos", lightPosition);
    overrideShader = program;
    for (int i = 0; i < 6; ++i)
        program->setUniform("shadowMatrices[" + std::to_string(i) + "]", shadowTransforms[i]);
    scene->render();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    overrideShader = nullptr;
    scene->setActiveCamera(previous);
}

void renderShadowPasses(const ShadowFrame& frame, Scene* scene, Shader* shadowSimple, Shader* shadowCube,
                        Shader* phong)
{
    // Culling front faces draws only back faces into both maps, which keeps lit surfaces from
    // shadowing themselves.
    glCullFace(GL_FRONT);
    const DirectionalShadowBox box = directionalShadowBox(frame.camPos, frame.cameraMatrix, frame.lightDirection);
    renderDirectionalShadow(frame.dfb, box.lightProj, box.lightView, scene, shadowSimple);
    // The cube lookup needs no matrix here: it uses farPlane, which renderPointShadow sets on
    // every program.
    phong->setUniform("lightVP[0]", box.lightProj * box.lightView);
    // The scene pass must bind the directional map to unit 3 and the cube map to unit 4.
    phong->setUniform("shadowMap", 3);
    phong->setUniform("shadowCube", 4);
    markRenderPass("directional shadow");
    renderPointShadow(frame.pfb, frame.pointLightPosition, scene, shadowCube);
}
