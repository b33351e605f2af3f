/*
 * Adds to Object3D only an update and a contact handler, and both of them do nothing.
 */
#include "game/Obstacle.h"

#include <utility>

Obstacle::Obstacle(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn, Material materialIn)
    : Object3D(std::move(meshIn), model, shaderIn, std::move(materialIn))
{
}

void Obstacle::update() {}

void Obstacle::onContact(Object3D*, const phys::ContactPair&, bool) {}
