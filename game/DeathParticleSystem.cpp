#include "game/DeathParticleSystem.h"

#include "game/Particle.h"
#include "game/Random.h"

#include <utility>

DeathParticleSystem::DeathParticleSystem(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn,
                                         Material materialIn)
    : ParticleSystem(std::move(meshIn), model, shaderIn, std::move(materialIn))
{
}

void DeathParticleSystem::respawnParticles()
{
    const glm::vec3 origin = transform.getPosition();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Particle* p = particle(i);
        const glm::vec3 s = randomOffset(0.2f);
        p->position = origin + s;
        // At most 0.02 units per frame along each axis.
        p->velocity = (randomReversed() - glm::vec3(0.5f)) / 25.0f;
        p->rotation = s;
        p->rotationSpeed = randomRotationSpeed();
        p->sizeBegin = randomFloat() / 10.0f + 0.05f;
        // Each burst moves the life a little from where the last one left it.
        p->lifeTime += (randomFloat() - 0.5f) * 0.04f;
        p->life = p->lifeTime;
        p->active = true;
    }
}
