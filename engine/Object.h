#pragma once

#include "engine/Transform.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// A node of the scene graph. Object never deletes its children; the owners
// (Object3D, Scene) do.
class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    // Virtual so that deleting a game object through any base pointer is sound.
    virtual ~Object() = default;

    // Draws the children with the identity matrix; the node itself draws nothing.
    virtual void draw(glm::mat4 parent);
    // Once per frame, after the frame's world steps: updates the children in
    // index order.
    virtual void update();
    [[nodiscard]] virtual std::string getName();
    // Sets active; the position is ignored here.
    virtual void enable(glm::vec3 position);
    virtual void disable();
    // Appends the pointer, also a null or repeated one.
    virtual void addChild(Object* child);
    // Once after every fixed step of the game world, with the step's game
    // time: what moves the world (pushes, moving pieces, particles) moves
    // here, so that it keeps pace with the world at every frame rate. Passes
    // the step on to the children in index order, skipping null ones.
    virtual void fixedUpdate(float dt);

    // Subclasses that read it set it in their constructors.
    bool active = false;
    std::vector<Object*> children;
    Transform transform;
};
