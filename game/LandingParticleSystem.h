#pragma once

#include "game/ParticleSystem.h"

// The puff under the ball when it lands: ten grey particles rise and fall back.
class LandingParticleSystem : public ParticleSystem {
public:
    LandingParticleSystem(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    // Pulls every particle down a little each world step.
    void fixedUpdate(float dt) override;
    void respawnParticles() override;
};
