#pragma once

#include "game/ParticleSystem.h"

// The ball's death: all 150 particles burst from its position.
class DeathParticleSystem : public ParticleSystem {
public:
    DeathParticleSystem(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    void respawnParticles() override;
};
