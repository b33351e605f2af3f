#pragma once

#include "game/Object3D.h"

#include <glm/glm.hpp>

#include <memory>

class Particle;

// A burst of particles drawn in one instanced call. Idle until enable starts a
// burst at a position; idle again once its last particle has died. It owns
// its particles, which are its only children.
class ParticleSystem : public Object3D {
public:
    static constexpr int particleCount = 150;

    // Uploads the mesh for instanced drawing and makes the particles.
    ParticleSystem(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);
    ~ParticleSystem() override;

    // Draws all particles with the system's own program (never the shadow
    // override) while a burst is under way; parent is not used.
    void draw(glm::mat4 parent) override;
    // While time stands still (the free camera) a burst under way keeps
    // moving and turning by real time, one step's worth per 1/60 s, and
    // does not age; otherwise particles move with the world's steps only.
    void update() override;
    // Steps every particle of a burst under way; the burst ends when none is
    // alive.
    void fixedUpdate(float dt) override;
    // Starts a burst at the position; ignored while one is under way.
    void enable(glm::vec3 position) override;
    // Accepts particles only.
    void addChild(Object* child) override;

    virtual void respawnParticles();

    [[nodiscard]] Particle* particle(std::size_t index) const;

protected:
    // What acts on a particle's velocity over `steps` steps' worth of time
    // before it moves: nothing here.
    virtual void pull(Particle& particle, float steps);

    // The first draws of every respawn rule: a random offset of at most
    // `radius` (one draw for its length, three for its direction).
    [[nodiscard]] static glm::vec3 randomOffset(float radius);
    // Three draws w1, w2, w3, turned into (w3, w2, w1) / 220.
    [[nodiscard]] static glm::vec3 randomRotationSpeed();
    // Three draws u1, u2, u3, returned as (u3, u2, u1).
    [[nodiscard]] static glm::vec3 randomReversed();
};
