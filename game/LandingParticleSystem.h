#pragma once

#include "game/ParticleSystem.h"

// The puff under the ball when it lands: ten grey particles rise and fall back.
class LandingParticleSystem : public ParticleSystem {
public:
    LandingParticleSystem(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    void respawnParticles() override;

protected:
    // Every particle, alive or not, is pulled down a little each step.
    void pull(Particle& particle, float steps) override;
};
