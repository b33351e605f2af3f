/*
 * Builds and edits one model matrix. compose makes scale-rotate-translate matrices from Euler
 * angles through a quaternion. rotate and translate post-multiply, so they act along the node's
 * own axes. lookAt overwrites the whole matrix with a view matrix.
 */
#include "engine/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

// Scale, then turn about x, y and z (fixed axes), then translate.
glm::mat4 compose(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale) {
    const glm::mat4 r = glm::mat4_cast(glm::quat(rotation));
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), position) * r;
    // glm::scale post-multiplies, so a vertex is scaled first, then turned by r, then translated.
    return glm::scale(m, scale);
}

} // namespace

Transform::Transform() : matrix(1.0f) {}

Transform::Transform(glm::vec3 position) : matrix(1.0f) {
    matrix[3] = glm::vec4(position, 1.0f);
}

Transform::Transform(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale)
    : matrix(compose(position, rotation, scale)) {}

void Transform::set(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale) {
    matrix = compose(position, rotation, scale);
}

glm::vec3 Transform::getPosition() const {
    // After lookAt, column 3 holds the view translation rather than the eye point.
    return glm::vec3(matrix[3]);
}

void Transform::setPosition(glm::vec3 position) {
    matrix[3] = glm::vec4(position, 1.0f);
}

void Transform::rotate(float angle, glm::vec3 axis) {
    matrix = glm::rotate(matrix, angle, axis);
}

void Transform::rotate(glm::vec3 eulerAngles) {
    matrix = matrix * glm::mat4_cast(glm::quat(eulerAngles));
}

void Transform::translate(glm::vec3 offset) {
    matrix = glm::translate(matrix, offset);
}

void Transform::lookAt(glm::vec3 target, glm::vec3 up) {
    const glm::vec3 eye = getPosition();
    const glm::vec3 f = glm::normalize(target - eye);
    const glm::vec3 s = glm::normalize(glm::cross(f, glm::normalize(up)));
    const glm::vec3 u = glm::cross(s, f);
    glm::mat4 view(1.0f);
    for (int c = 0; c < 3; ++c) {
        view[c][0] = s[c];
        view[c][1] = u[c];
        view[c][2] = -f[c];
    }
    // Column 3 holds the eye expressed in the new axes and negated, so the eye point maps to the
    // origin.
    view[3] = glm::vec4(-glm::dot(s, eye), -glm::dot(u, eye), glm::dot(f, eye), 1.0f);
    matrix = view;
}

void Transform::lookAt(const Transform& target, glm::vec3 up) {
    lookAt(target.getPosition(), up);
}
