#pragma once

#include <glm/glm.hpp>

// One 4x4 model matrix (column-major). Column 3 holds the position as (x, y, z, 1).
class Transform {
public:
    Transform();
    explicit Transform(glm::vec3 position);
    // Scale first, then rotation (Euler angles in radians: x, then y, then z
    // about the fixed axes), then translation.
    Transform(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale);

    // Resets the matrix and composes it like the three-vector constructor.
    void set(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale);

    [[nodiscard]] glm::mat4 getMatrix() const { return matrix; }
    void setMatrix(glm::mat4 m) { matrix = m; }

    [[nodiscard]] glm::vec3 getPosition() const;
    // Replaces column 3 only; rotation and scale stay.
    void setPosition(glm::vec3 position);

    // Both turn and move along the node's own axes (post-multiplied).
    void rotate(float angle, glm::vec3 axis);
    void rotate(glm::vec3 eulerAngles);
    void translate(glm::vec3 offset);

    // Replaces the matrix by a right-handed view matrix from the current
    // position towards target.
    void lookAt(glm::vec3 target, glm::vec3 up);
    void lookAt(const Transform& target, glm::vec3 up);

private:
    glm::mat4 matrix;
};
