/*
 * An obstacle that resets its colour to red on each update, turns green when hovered, and on a
 * click stops being active and calls releaseActor.
 */
#include "game/ClickObstacle.h"

#include <utility>

ClickObstacle::ClickObstacle(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn,
                             Material materialIn)
    : Obstacle(std::move(meshIn), model, shaderIn, std::move(materialIn))
{
}

void ClickObstacle::update()
{
    material.diffuseColor = glm::vec3(1.0f, 0.0f, 0.0f);
}

std::string ClickObstacle::getName()
{
    return "Destroy";
}

void ClickObstacle::onClick()
{
    active = false;
    // active goes false before the actor is released.
    releaseActor();
}

void ClickObstacle::onHover()
{
    material.diffuseColor = glm::vec3(0.0f, 1.0f, 0.0f);
}
