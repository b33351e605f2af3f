/*
 * Moves a particle once per world step and shrinks and fades it over its life, counting live
 * instances in a process-wide counter.
 */
#include "game/Particle.h"

#include "engine/Utils.h"

namespace {

int liveParticles = 0;

} // namespace

Particle::Particle(const ParticleProps& props)
    : position(props.position), velocity(props.velocity), rotation(props.rotation),
      rotationSpeed(props.rotationSpeed), colorBegin(props.colorBegin), colorEnd(props.colorEnd),
      sizeBegin(props.sizeBegin), sizeEnd(props.sizeEnd), lifeTime(props.lifeTime), life(props.lifeTime)
{
    // A particle starts dead until a system respawns it. Because life equals lifeTime at this
    // point, the matrix gets the full begin size.
    active = false;
    updateTransform();
    ++liveParticles;
}

Particle::~Particle()
{
    --liveParticles;
}

int Particle::liveCount()
{
    return liveParticles;
}

void Particle::fixedUpdate(float dt)
{
    if (!active)
        return;
    life -= dt;
    if (life > 0.0f) {
        // Velocity is added once per step and is not scaled by dt. dt only ages the particle.
        position += velocity;
        rotation += rotationSpeed;
        updateTransform();
    } else {
        // The matrix keeps its last value.
        active = false;
    }
}

void Particle::drift(float steps)
{
    if (!active)
        return;
    position += velocity * steps;
    rotation += rotationSpeed * steps;
    updateTransform();
}

glm::vec3 Particle::getColor() const
{
    return lerp(colorEnd, colorBegin, lifeFraction());
}

void Particle::updateTransform()
{
    const float size = lerp(sizeEnd, sizeBegin, lifeFraction());
    transform.set(position, rotation, glm::vec3(size));
}
