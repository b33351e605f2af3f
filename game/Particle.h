#pragma once

#include "engine/Object.h"

#include <glm/glm.hpp>

// The starting values of one particle.
struct ParticleProps {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 rotationSpeed{0.0f};
    glm::vec3 colorBegin{0.0f};
    glm::vec3 colorEnd{0.0f};
    float sizeBegin = 0.0f;
    float sizeEnd = 0.0f;
    float lifeTime = 1.0f;
};

// One particle of a burst: it moves and turns once per world step and fades
// from its begin colour and size to its end ones while its life runs out.
class Particle : public Object {
public:
    explicit Particle(const ParticleProps& props);
    ~Particle() override;

    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // Ages by the step's game time, moves and turns.
    void fixedUpdate(float dt) override;
    // Moves and turns by `steps` steps' worth without ageing, while alive.
    void drift(float steps);

    [[nodiscard]] glm::vec3 getColor() const;
    // Recomposes the matrix from position, rotation and the current size.
    void updateTransform();

    // Particles alive in the process, for leak checks.
    [[nodiscard]] static int liveCount();

    // World position, moved by velocity once per world step (not per second).
    glm::vec3 position;
    glm::vec3 velocity;
    // Euler angles in radians, turned by rotationSpeed once per world step.
    glm::vec3 rotation;
    glm::vec3 rotationSpeed;
    glm::vec3 colorBegin;
    glm::vec3 colorEnd;
    float sizeBegin;
    float sizeEnd;
    // Seconds of scaled game time.
    float lifeTime;
    float life;

private:
    [[nodiscard]] float lifeFraction() const { return life / lifeTime; }
};
