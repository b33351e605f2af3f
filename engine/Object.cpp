#include "engine/Object.h"

// Both loops read the size before every step, so a child appended while the
// loop runs is visited in the same pass.

void Object::draw(glm::mat4 /*parent*/) {
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->draw(glm::mat4(1.0f));
    }
}

void Object::update() {
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->update();
    }
}

void Object::fixedUpdate(float dt) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]) {
            children[i]->fixedUpdate(dt);
        }
    }
}

std::string Object::getName() {
    return "";
}

void Object::enable(glm::vec3 /*position*/) {
    active = true;
}

void Object::disable() {
    active = false;
}

void Object::addChild(Object* child) {
    children.push_back(child);
}
