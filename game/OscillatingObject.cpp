/*
 * Slides the object's position along a unit axis around its starting point, keeping its rotation
 * and scale.
 */
#include "game/OscillatingObject.h"

#include "engine/Time.h"

#include <cmath>
#include <utility>

OscillatingObject::OscillatingObject(float periodIn, glm::vec3 axisIn, float amplitudeIn, std::shared_ptr<Mesh> meshIn,
                                     glm::mat4 model, Shader* shaderIn, Material materialIn)
    : Object3D(std::move(meshIn), model, shaderIn, std::move(materialIn)), period(periodIn), amplitude(amplitudeIn),
      axis(glm::normalize(axisIn))
{
    baseModel.setMatrix(model);
}

void OscillatingObject::update()
{
    time += Time::getDeltaTime();
    // sin(time / period) repeats every 2π·period seconds, so a period of 1 gives about 6.3 s per
    // cycle.
    transform.setPosition(baseModel.getPosition() + axis * std::sin(time / period) * amplitude);
    Object::update();
}
