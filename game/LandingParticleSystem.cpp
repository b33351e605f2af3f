/*
 * Spawns a small dust puff under the ball, at most puffSize particles each burst, and pulls every
 * particle down a fixed amount per step so the puff rises and falls back.
 */
#include "game/LandingParticleSystem.h"

#include "game/Particle.h"
#include "game/Random.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t puffSize = 10;
// The downward pull added to velocity per step.
const glm::vec3 pullPerStep(0.0f, -0.005f, 0.0f);

} // namespace

LandingParticleSystem::LandingParticleSystem(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn,
                                             Material materialIn)
    : ParticleSystem(std::move(meshIn), model, shaderIn, std::move(materialIn))
{
}

void LandingParticleSystem::pull(Particle& particle, float steps)
{
    // The pull scales with steps, so a frame of two steps pulls twice as hard.
    particle.velocity += pullPerStep * steps;
}

void LandingParticleSystem::respawnParticles()
{
    const glm::vec3 origin = transform.getPosition();
    // With fewer children than ten, only those are respawned; the rest are left untouched.
    const std::size_t count = std::min(puffSize, children.size());
    for (std::size_t i = 0; i < count; ++i) {
        Particle* p = particle(i);
        const glm::vec3 s = randomOffset(0.1f);
        // Under the ball, spread sideways only.
        p->position = origin + glm::vec3(0.0f, -0.4f, 0.0f) + glm::vec3(s.x, 0.0f, s.z);
        // The +2 on y, against -0.5 on x and z, sends the puff upward before the pull brings it
        // back.
        p->velocity = (randomReversed() + glm::vec3(-0.5f, 2.0f, -0.5f)) / 35.0f;
        p->rotation = s;
        p->rotationSpeed = randomRotationSpeed();
        p->sizeBegin = randomFloat() / 50.0f + 0.02f;
        // Unlike the death burst, the life is reset to a fixed 0.5 on each puff.
        p->lifeTime = 0.5f;
        const float c = randomFloat() / 3.0f + 0.5f;
        p->colorBegin = glm::vec3(c);
        p->colorEnd = glm::vec3(0.3f);
        p->life = p->lifeTime;
        p->active = true;
    }
}
