/*
 * Moves a physics actor along a straight line between two points. The motion is driven by a phase
 * in seconds, which fixedUpdate advances and wraps according to the mode. Clicks and toggle flip
 * running; while running is false the phase holds, but the actor is still steered to the same
 * point.
 */
#include "game/AnimatedObstacle.h"

#include "game/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

AnimatedObstacle::AnimatedObstacle(glm::vec3 start, glm::vec3 end, float durationIn, std::shared_ptr<Mesh> meshIn,
                                   glm::mat4 model, Shader* shaderIn, Material materialIn)
    : Obstacle(std::move(meshIn), model, shaderIn, std::move(materialIn)), duration(durationIn), start_(start),
      end_(end)
{
}

void AnimatedObstacle::update()
{
    if (clickable)
        material.diffuseColor = glm::vec3(1.0f, 0.0f, 0.0f);
    Object::update();
}

void AnimatedObstacle::fixedUpdate(float dt)
{
    animate(dt);
    Object::fixedUpdate(dt);
}

void AnimatedObstacle::animate(float dt)
{
    if (running)
        phase += dt;

    // Both are taken before the phase wraps.
    float t = phase / duration;
    // For Loop with duration 2, phase 2.5 gives t = 1.25 and k = 1, so t becomes 0.25 and phase
    // 0.5. For PingPong, phase 5 gives k = 2, which is even, so t = 0.5 going forward, and phase
    // wraps to 1.
    const float k = std::trunc(t);
    switch (mode) {
    case Clamp:
        if (phase > duration)
            phase = duration;
        t = std::clamp(t, 0.0f, 1.0f);
        break;
    case Loop:
        if (phase > duration)
            phase -= duration;
        t -= k;
        break;
    case PingPong:
        if (phase > 2.0f * duration)
            phase -= 2.0f * duration;
        t -= k;
        // Odd runs go back from the end to the start.
        if (std::fmod(k, 2.0f) != 0.0f)
            t = 1.0f - t;
        break;
    // Any other mode leaves t unwrapped and the phase growing, so the point moves past end along
    // the line.
    default:
        break;
    }
    const glm::vec3 p = start_ * (1.0f - t) + end_ * t;

    if (!actor)
        return;
    const phys::Pose pose(p);
    // A dynamic actor is given a kinematic target for the coming step; any other kind is placed at
    // once.
    if (actor->kind() == phys::Actor::Kind::Dynamic)
        actor->setKinematicTarget(pose);
    else
        actor->setGlobalPose(pose);
}

void AnimatedObstacle::onClick()
{
    if (clickable)
        running = !running;
}

void AnimatedObstacle::onHover()
{
    if (clickable)
        material.diffuseColor = glm::vec3(0.0f, 1.0f, 0.0f);
}

void AnimatedObstacle::start()
{
    running = true;
}

void AnimatedObstacle::stop()
{
    running = false;
}

void AnimatedObstacle::setStartOffset(float x)
{
    startOffset = x;
    phase += duration * x;
}

void AnimatedObstacle::setMode(int newMode)
{
    mode = newMode;
}

void AnimatedObstacle::setClickable(bool isClickable)
{
    clickable = isClickable;
}

void AnimatedObstacle::toggle()
{
    running = !running;
}
