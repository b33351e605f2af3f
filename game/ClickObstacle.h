#pragma once

#include "game/Obstacle.h"

#include <string>

// A hazard the player removes with a click: red, green under the cursor.
class ClickObstacle : public Obstacle {
public:
    ClickObstacle(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    // Back to red each frame; hovering paints it green for that frame only.
    void update() override;
    [[nodiscard]] std::string getName() override;
    // Vanishes: no longer drawn, hit or picked.
    void onClick() override;
    void onHover() override;
};
