/*
 * Draws a mesh with its material on the current program, follows a physics actor's pose when one
 * is set, and owns both that actor and its Object3D children. draw recurses into the children with
 * the accumulated world matrix. The destructor releases the actor before it deletes the children.
 */
#include "game/Object3D.h"

#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "game/physics/PhysicsWorld.h"

#include <GL/glew.h>

#include <utility>

Shader* overrideShader = nullptr;

namespace {

// A null texture binds 0, which leaves the texture unit empty.
GLuint handleOf(const std::shared_ptr<Texture>& texture)
{
    return texture ? texture->getHandle() : 0;
}

} // namespace

Object3D::Object3D(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn, Material materialIn)
    : shader(shaderIn), mesh(std::move(meshIn)), material(std::move(materialIn))
{
    active = true;
    transform.setMatrix(model);
    // An object built with a null mesh skips the upload. draw then skips the mesh as well and
    // draws only the children.
    if (mesh)
        uploadMesh(mesh);
}

Object3D::Object3D()
{
    active = true;
}

Object3D::~Object3D()
{
    releaseActor();
    // Children that are not Object3Ds are only removed from the list, not deleted. A subclass that
    // owns other children, such as ParticleSystem, clears them in its own destructor, which runs
    // first.
    while (!children.empty()) {
        if (auto* child = dynamic_cast<Object3D*>(children.back()))
            delete child;
        children.pop_back();
    }
}

void Object3D::draw(glm::mat4 parent)
{
    if (active) {
        // A piece is seen where its actor is, so the pose replaces the matrix
        // (and any scale the level gave it).
        if (actor)
            transform.setMatrix(actor->getGlobalPose());

        Shader* program = overrideShader ? overrideShader : shader;
        if (program && mesh) {
            program->use();
            // The drawn matrix is the parent's times this object's own, the same world matrix the
            // children receive below.
            program->setUniform("model", parent * transform.getMatrix());
            program->setUniform("material.diffuseColor", material.diffuseColor);
            program->setUniform("material.coeff", material.coeff);
            program->setUniform("material.shininess", material.shininess);
            program->setUniform("material.useDiffTxt", material.useDiffTxt);
            program->setUniform("material.useNormTxt", material.useSpecTxt);
            program->setUniform("material.diffuseTxt", 0);
            program->setUniform("material.normalTxt", 1);
            program->setUniform("material.uvScaling", glm::vec3(material.uvScaling, 0.0f));

            // Units 0 and 1 match the sampler numbers set just above.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, handleOf(material.diffuseTxt));
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, handleOf(material.specularTxt));

            glBindVertexArray(mesh->vao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
            glBindVertexArray(0);
        }
    }

    // Children are drawn even when the object is not: the dead ball's
    // particle bursts stay visible.
    const glm::mat4 world = parent * transform.getMatrix();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i])
            children[i]->draw(world);
}

std::string Object3D::getName()
{
    return name;
}

void Object3D::onContact(Object3D*, const phys::ContactPair&, bool) {}
void Object3D::onClick() {}
void Object3D::onRelease() {}
void Object3D::onHover() {}

void Object3D::setActor(phys::Actor* a)
{
    actor = a;
    if (actor)
        actor->setUserData(static_cast<Object3D*>(this));
}

void Object3D::releaseActor()
{
    if (!actor)
        return;
    // Nulling the pointer afterwards makes a second call, such as the one from the destructor, do
    // nothing.
    actor->release();
    actor = nullptr;
}

void Object3D::setName(const std::string& newName)
{
    name = newName;
}
