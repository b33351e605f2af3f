/*
 * Makes a clickable piece that shows grey, a dimmer green under the cursor, and a bright green
 * once clicked. The colour alone records the activation, so update, getName and onHover all test
 * it.
 */
#include "game/AcceleratorObstacle.h"

#include "game/physics/PhysicsWorld.h"

#include <utility>

namespace {

const glm::vec3 idleGrey(0.2f, 0.2f, 0.2f);
const glm::vec3 hoverGreen(0.2f, 0.5f, 0.2f);
const glm::vec3 activeGreen(0.2f, 0.8f, 0.2f);

} // namespace

AcceleratorObstacle::AcceleratorObstacle(std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn,
                                         Material materialIn)
    : ClickObstacle(std::move(meshIn), model, shaderIn, std::move(materialIn))
{
}

bool AcceleratorObstacle::isActivated() const
{
    return material.diffuseColor == activeGreen;
}

void AcceleratorObstacle::update()
{
    // Each update puts a piece that is not activated back to grey, undoing a hover colour set
    // earlier.
    if (!isActivated())
        material.diffuseColor = idleGrey;
}

std::string AcceleratorObstacle::getName()
{
    return isActivated() ? "" : "Activate Acceleration!";
}

void AcceleratorObstacle::onContact(Object3D*, const phys::ContactPair&, bool) {}

void AcceleratorObstacle::onClick()
{
    if (actor)
        actor->setName("Accelerator");
    material.diffuseColor = activeGreen;
}

void AcceleratorObstacle::onHover()
{
    if (!isActivated())
        material.diffuseColor = hoverGreen;
}
