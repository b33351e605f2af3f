/*
 * Builds a perspective camera's projection from a field of view in degrees and the window size,
 * and maps window pixels back to world points through the inverse of the camera's transform.
 */
#include "engine/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

// Delegates with a mid-grey clear colour.
Camera::Camera(float fov_, float width_, float height_, float nearPlane_, float farPlane_)
    : Camera(fov_, width_, height_, nearPlane_, farPlane_, glm::vec3(0.5f, 0.5f, 0.5f)) {}

// Height must be non-zero because the aspect is width over height; 800 by 800 gives aspect 1.
Camera::Camera(float fov_, float width_, float height_, float nearPlane_, float farPlane_, glm::vec3 clearColor_)
    : projection(glm::perspective(glm::radians(fov_), width_ / height_, nearPlane_, farPlane_)),
      fov(fov_),
      aspect(width_ / height_),
      nearPlane(nearPlane_),
      height(height_),
      width(width_),
      farPlane(farPlane_),
      clearColor(clearColor_) {}

glm::vec3 Camera::screenToWorld(glm::vec3 screen) const {
    // The negative height turns the window's downward y into the view's upward y.
    const glm::vec4 viewport(0.0f, height, width, -height);
    // The camera's transform is inverted to get the view, so the product takes world points to
    // clip space.
    const glm::mat4 viewProjection = projection * glm::inverse(transform.getMatrix());
    return glm::unProject(screen, glm::mat4(1.0f), viewProjection, viewport);
}

void Camera::myFunction() {
    throw "myFunction is not implemented yet.";
}
