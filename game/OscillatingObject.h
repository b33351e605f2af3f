#pragma once

#include "game/Object3D.h"

#include "engine/Transform.h"

#include <glm/glm.hpp>

// Bobs its own matrix along an axis on a sine wave; it has no actor. The swipe
// obstacles' hint arrows are made of it.
class OscillatingObject : public Object3D {
public:
    OscillatingObject(float period, glm::vec3 axis, float amplitude, std::shared_ptr<Mesh> mesh, glm::mat4 model,
                      Shader* shader, Material material);

    void update() override;

    [[nodiscard]] float getTime() const { return time; }
    [[nodiscard]] glm::vec3 getAxis() const { return axis; }

private:
    float period;
    float amplitude;
    glm::vec3 axis;
    float time = 0.0f;
    // Its position is the centre of the motion.
    Transform baseModel;
};
