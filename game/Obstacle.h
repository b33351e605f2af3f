#pragma once

#include "game/Object3D.h"

// A plain hazard: its actor's tag decides what touching it does; the piece
// itself does nothing, and it does not update its children.
class Obstacle : public Object3D {
public:
    Obstacle(std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader, Material material);

    void update() override;
    void onContact(Object3D* other, const phys::ContactPair& pairs, bool isFirst) override;
};
