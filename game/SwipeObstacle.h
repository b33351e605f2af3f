#pragma once

#include "game/AnimatedObstacle.h"

#include <glm/glm.hpp>

class OscillatingObject;

// Waits until the player clicks it and swipes the mouse along its direction
// of travel, then runs once to its end. A bobbing arrow above it shows the way.
class SwipeObstacle : public AnimatedObstacle {
public:
    SwipeObstacle(glm::vec3 start, glm::vec3 end, float duration, std::shared_ptr<Mesh> arrowMesh,
                  std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    // Once per frame: the colours, a swipe along the way starts it, the arrow bobs.
    void update() override;
    // Remembers where the swipe starts.
    void onClick() override;
    void onRelease() override;

    [[nodiscard]] glm::vec3 getSwipeStart() const { return swipeStart; }
    [[nodiscard]] glm::vec3 getSwipeDirection() const { return swipeDirection; }
    [[nodiscard]] OscillatingObject* getArrow() const { return arrow; }

private:
    glm::vec3 swipeStart{0.0f};
    glm::vec3 swipeDirection;
    // Also a child, so it is deleted with the obstacle.
    OscillatingObject* arrow = nullptr;
};
