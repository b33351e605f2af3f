#pragma once

#include "engine/Object.h"

#include <glm/glm.hpp>

// A perspective camera. Normally its transform is the camera's pose (camera to
// world); with transformIsView set the transform already is the view matrix.
// A new camera stands at the origin and looks along -z with +y up.
class Camera : public Object {
public:
    Camera(float fov, float width, float height, float nearPlane, float farPlane);
    Camera(float fov, float width, float height, float nearPlane, float farPlane, glm::vec3 clearColor);

    [[nodiscard]] glm::mat4 getProjection() const { return projection; }
    // Replaces the matrix only; fov, aspect, planes and size keep their values.
    void setProjection(glm::mat4 p) { projection = p; }

    [[nodiscard]] glm::vec3 getClearColor() const { return clearColor; }
    void setClearColor(glm::vec3 color) { clearColor = color; }

    [[nodiscard]] bool getTransformIsView() const { return transformIsView; }
    void setTransformIsView(bool isView) { transformIsView = isView; }

    // Window pixels (origin top-left, y down) plus depth (0 near, 1 far) to a
    // world point. The transform is inverted whatever transformIsView says.
    [[nodiscard]] glm::vec3 screenToWorld(glm::vec3 screen) const;

    [[noreturn]] void myFunction();

    [[nodiscard]] float getFov() const { return fov; }
    [[nodiscard]] float getAspect() const { return aspect; }
    [[nodiscard]] float getNearPlane() const { return nearPlane; }
    [[nodiscard]] float getFarPlane() const { return farPlane; }
    [[nodiscard]] float getWidth() const { return width; }
    [[nodiscard]] float getHeight() const { return height; }

private:
    glm::mat4 projection;
    float fov;
    float aspect;
    float nearPlane;
    float height;
    float width;
    float farPlane;
    glm::vec3 clearColor;
    bool transformIsView = false;
};
