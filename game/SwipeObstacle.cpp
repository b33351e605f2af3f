#include "game/SwipeObstacle.h"

#include "engine/Input.h"
#include "engine/Transform.h"
#include "game/OscillatingObject.h"

#include <utility>

namespace {

// How closely the swipe has to follow the direction of travel (about 37 degrees).
constexpr float swipeAcceptance = 0.8f;

} // namespace

SwipeObstacle::SwipeObstacle(glm::vec3 start, glm::vec3 end, float durationIn, std::shared_ptr<Mesh> arrowMesh,
                             std::shared_ptr<Mesh> meshIn, glm::mat4 model, Shader* shaderIn, Material materialIn)
    : AnimatedObstacle(start, end, durationIn, std::move(meshIn), model, shaderIn, std::move(materialIn))
{
    swipeStart = glm::vec3(0.0f);
    stop();
    setName("Swipen");
    mode = Clamp;
    swipeDirection = glm::normalize(end - start);

    const Transform arrowModel(glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.3f));
    const Material arrowMaterial(glm::vec3(1.0f, 0.3f, 0.0f), glm::vec3(0.8f), 2.0f);
    arrow = new OscillatingObject(0.4f, swipeDirection, 2.0f, std::move(arrowMesh), arrowModel.getMatrix(), shader,
                                  arrowMaterial);
    children.push_back(arrow);
}

void SwipeObstacle::update()
{
    AnimatedObstacle::update();
    if (swipeStart != glm::vec3(0.0f) && Input::isMouseReleased(0)) {
        const glm::vec3 d = Input::getMousePosition() - swipeStart;
        // The follow camera looks along +x: rightwards on screen is world +z,
        // upwards (window y decreasing) is world +y. A release where the
        // click was is no swipe at all.
        const glm::vec3 swipe(0.0f, -d.y, d.x);
        if (glm::dot(swipe, swipe) > 0.0f && glm::dot(glm::normalize(swipe), swipeDirection) > swipeAcceptance)
            start();
    }
}

void SwipeObstacle::onClick()
{
    swipeStart = Input::getMousePosition();
}

void SwipeObstacle::onRelease() {}
