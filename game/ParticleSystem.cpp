/*
 * Runs a pool of 150 particles as a one-shot burst drawn in a single instanced call. enable places
 * the system and respawns every particle around it. fixedUpdate steps the particles and goes idle
 * once none is alive, and update drifts them by real time while game time is stopped. pull is the
 * hook for bending velocities before each move, and draw uploads every particle's matrix and
 * colour each frame.
 */
#include "game/ParticleSystem.h"

#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "game/Particle.h"
#include "game/Random.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <utility>

namespace {

GLuint handleOf(const std::shared_ptr<Texture>& texture)
{
    return texture ? texture->getHandle() : 0;
}

// These are shared starting values. respawnParticles overwrites position, motion and sizeBegin,
// but keeps sizeEnd, the colours and lifeTime, which it uses as a base.
ParticleProps initialProps()
{
    ParticleProps props;
    props.sizeBegin = 0.1f;
    props.sizeEnd = 0.0f;
    props.colorBegin = glm::vec3(0.1f, 0.5f, 0.9f);
    props.colorEnd = glm::vec3(0.0f);
    props.lifeTime = 0.05f;
    return props;
}

} // namespace

// Built on the default Object3D so the mesh gets the instanced upload instead of the plain one.
// active is turned off here because the base constructor sets it true.
ParticleSystem::ParticleSystem(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn, Material materialIn)
{
    mesh = std::move(meshIn);
    transform.setMatrix(model);
    shader = shaderIn;
    material = std::move(materialIn);
    actor = nullptr;
    if (mesh)
        uploadInstancedMesh(mesh);
    active = false;

    const ParticleProps props = initialProps();
    for (int i = 0; i < particleCount; ++i)
        addChild(new Particle(props));
}

// This runs before Object3D's destructor, so the base finds no children left and deletes none
// twice.
ParticleSystem::~ParticleSystem()
{
    for (Object* child : children)
        delete child;
    children.clear();
}

Particle* ParticleSystem::particle(std::size_t index) const
{
    // The static_cast is sound only because addChild admits nothing but Particles. An index past
    // the end gives null.
    return index < children.size() ? static_cast<Particle*>(children[index]) : nullptr;
}

void ParticleSystem::enable(glm::vec3 position)
{
    if (active)
        return;
    active = true;
    transform.setPosition(position);
    respawnParticles();
}

void ParticleSystem::addChild(Object* child)
{
    if (dynamic_cast<Particle*>(child))
        children.push_back(child);
}

void ParticleSystem::update()
{
    if (!active || Time::getTimeScale() > 0.0f)
        return;
    const float steps = Time::getRealDeltaSteps();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Particle* p = particle(i);
        pull(*p, steps);
        p->drift(steps);
    }
}

void ParticleSystem::fixedUpdate(float dt)
{
    // An idle system's particles are all dead and stand still.
    if (!active)
        return;
    bool anyActive = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // pull runs with one step's worth before the particle ages and moves.
        pull(*particle(i), 1.0f);
        children[i]->fixedUpdate(dt);
        anyActive = anyActive || children[i]->active;
    }
    if (!anyActive)
        active = false;
}

void ParticleSystem::pull(Particle&, float) {}

glm::vec3 ParticleSystem::randomOffset(float radius)
{
    // Drawing the length in its own statement makes it the first draw. Inside one expression, the
    // order of the calls would not be fixed.
    const float a = randomFloat();
    return randomUnitVector() * radius * a;
}

glm::vec3 ParticleSystem::randomRotationSpeed()
{
    return randomReversed() / 220.0f;
}

glm::vec3 ParticleSystem::randomReversed()
{
    // Separate statements fix the draw order u1, u2, u3. Calls placed directly as constructor
    // arguments would leave that order unspecified in C++.
    const float u1 = randomFloat();
    const float u2 = randomFloat();
    const float u3 = randomFloat();
    return glm::vec3(u3, u2, u1);
}

void ParticleSystem::respawnParticles()
{
    const glm::vec3 origin = transform.getPosition();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Particle* p = particle(i);
        const glm::vec3 s = randomOffset(0.2f);
        p->position = origin + s;
        // An offset of length 0.2 gives 0.002 units per step, so the particles fly straight
        // outward from the origin.
        p->velocity = s / 100.0f;
        p->rotation = s;
        p->rotationSpeed = randomRotationSpeed();
        p->sizeBegin = randomFloat() / 10.0f + 0.05f;
        // The jitter adds to the current lifeTime. A draw of 0.75 adds 0.01, so 0.05 becomes 0.06.
        p->lifeTime += (randomFloat() - 0.5f) * 0.04f;
        p->life = p->lifeTime;
        p->active = true;
    }
}

void ParticleSystem::draw(glm::mat4)
{
    if (!active || !shader || !mesh || children.empty())
        return;

    shader->use();
    // The whole burst's uniform colour comes from particle 0, while the per-particle colours go
    // into the instance buffer below.
    const glm::vec3 firstColor = particle(0)->getColor();
    shader->setUniform("material.diffuseColor", firstColor);
    shader->setUniform("material.coeff", firstColor);
    shader->setUniform("material.shininess", material.shininess);
    shader->setUniform("material.useDiffTxt", material.useDiffTxt);
    shader->setUniform("material.useSpecTxt", material.useSpecTxt);
    shader->setUniform("material.uvScaling", glm::vec3(material.uvScaling, 0.0f));

    // Every particle is drawn, the dead ones where they died.
    std::array<glm::mat4, particleCount> matrices{};
    std::array<glm::vec3, particleCount> colors{};
    const std::size_t count = std::min(children.size(), matrices.size());
    for (std::size_t i = 0; i < count; ++i) {
        matrices[i] = particle(i)->transform.getMatrix();
        colors[i] = particle(i)->getColor();
    }

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, handleOf(material.diffuseTxt));
    shader->setUniform("material.diffuseTxt", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, handleOf(material.specularTxt));
    shader->setUniform("material.specularTxt", 1);

    // A fresh store each time, filled in one upload.
    glBindBuffer(GL_ARRAY_BUFFER, mesh->instanceMatrixBuffer);
    // Both uploads always send all 150 slots, 9600 bytes of matrices and 1800 bytes of colours.
    // Only the first count slots are drawn.
    glBufferData(GL_ARRAY_BUFFER, sizeof(matrices), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(matrices), matrices.data());
    glBindBuffer(GL_ARRAY_BUFFER, mesh->instanceColorBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(colors), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(colors), colors.data());

    glBindVertexArray(mesh->vao);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh->indices.size()), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    glBindVertexArray(0);
}
