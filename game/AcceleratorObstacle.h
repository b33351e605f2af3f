#pragma once

#include "game/ClickObstacle.h"

#include <string>

// A piece that a click turns into an accelerator pad for good. Its bright
// green colour is the only record of the activation.
class AcceleratorObstacle : public ClickObstacle {
public:
    AcceleratorObstacle(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    void update() override;
    // The hint while it waits for the click; nothing afterwards.
    [[nodiscard]] std::string getName() override;
    void onContact(Object3D* other, const phys::ContactPair& pairs, bool isFirst) override;
    void onClick() override;
    void onHover() override;

    [[nodiscard]] bool isActivated() const;
};
