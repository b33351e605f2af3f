/*
 * Keeps one frame of keyboard and mouse state in static tables and bitsets filled by GLFW
 * callbacks. init installs the callbacks once. update runs each frame before the event poll,
 * clearing the tables and reading the cursor. The callbacks record events during the poll, and the
 * query methods read them afterwards. Scripted holds and a cursor override sit beside the real
 * input, and update does not clear them; only their own setters and reset do.
 */
#include "engine/Input.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <bitset>

GLFWwindow* Input::window = nullptr;
unsigned char Input::keyStates[Input::keyCount] = {};
unsigned char Input::mouseButtonStates[Input::mouseButtonCount] = {};
glm::vec3 Input::mousePosition{0.0f};
glm::vec3 Input::mouseDelta{0.0f};

namespace {

// Set only through holdKey and cleared by releaseAllHeldKeys or reset, so a scripted hold lasts
// across frames.
std::bitset<Input::keyCount> heldKeys;
// Whether a press (or, for buttons, a release) arrived in the latest poll at
// all. The state tables keep only each key's last action, so a tap pressed
// and released within one frame would otherwise be lost.
std::bitset<Input::keyCount> keyPresses;
std::bitset<Input::mouseButtonCount> mousePresses;
std::bitset<Input::mouseButtonCount> mouseReleases;

// Shared by update and reset so that each frame starts with no recorded presses or releases.
void clearEvents()
{
    keyPresses.reset();
    mousePresses.reset();
    mouseReleases.reset();
}
bool cursorOverridden = false;
glm::dvec2 cursorOverride{0.0};

bool validKey(int key) { return key >= 0 && key < Input::keyCount; }
bool validButton(int button) { return button >= 0 && button < Input::mouseButtonCount; }

} // namespace

void Input::init(GLFWwindow* newWindow) {
    window = newWindow;
    glfwSetMouseButtonCallback(window, mouseButtonCallback);
    glfwSetKeyCallback(window, keyCallback);
}

void Input::update() {
    std::fill(std::begin(mouseButtonStates), std::end(mouseButtonStates), 0);
    std::fill(std::begin(keyStates), std::end(keyStates), 0);
    clearEvents();

    // Starting from the last position gives a zero delta when there is neither an override nor a
    // window. A cursor moving from (100, 50) to (110, 45) gives a delta of (10, -5).
    double x = mousePosition.x;
    double y = mousePosition.y;
    if (cursorOverridden) {
        x = cursorOverride.x;
        y = cursorOverride.y;
    } else if (window != nullptr) {
        glfwGetCursorPos(window, &x, &y);
    }
    mouseDelta.x = static_cast<float>(x - mousePosition.x);
    mouseDelta.y = static_cast<float>(y - mousePosition.y);
    mousePosition.x = static_cast<float>(x);
    mousePosition.y = static_cast<float>(y);
}

// Only GLFW_PRESS sets the press bit, so repeats overwrite the stored action without counting as a
// new press.
void Input::keyCallback(GLFWwindow*, int key, int, int action, int) {
    if (validKey(key)) {
        keyStates[key] = static_cast<unsigned char>(action);
        if (action == GLFW_PRESS) {
            keyPresses.set(static_cast<std::size_t>(key));
        }
    }
}

void Input::mouseButtonCallback(GLFWwindow*, int button, int action, int) {
    // A release is stored as 2 so that it can be told from "no event".
    if (validButton(button)) {
        mouseButtonStates[button] = static_cast<unsigned char>(action != 0 ? action : 2);
        (action == GLFW_PRESS ? mousePresses : mouseReleases).set(static_cast<std::size_t>(button));
    }
}

bool Input::isKeyPressed(int key) { return validKey(key) && keyPresses.test(static_cast<std::size_t>(key)); }

// A scripted hold wins; otherwise the window is asked, and with no window the key reads as not
// down.
bool Input::isKeyDown(int key) {
    if (validKey(key) && heldKeys.test(static_cast<std::size_t>(key))) {
        return true;
    }
    return window != nullptr && glfwGetKey(window, key) != GLFW_RELEASE;
}

// A GLFW release is stored as 0 too, so this is true both for a release and for no event in this
// frame.
bool Input::isKeyUp(int key) { return validKey(key) && keyStates[key] == 0; }

bool Input::isMousePressed(int button) {
    return validButton(button) && mousePresses.test(static_cast<std::size_t>(button));
}

bool Input::isMouseReleased(int button) {
    return validButton(button) && mouseReleases.test(static_cast<std::size_t>(button));
}

glm::vec3 Input::getMousePosition() { return mousePosition; }

glm::vec3 Input::getMouseDelta() { return mouseDelta; }

void Input::holdKey(int key, bool held) {
    if (validKey(key)) {
        heldKeys.set(static_cast<std::size_t>(key), held);
    }
}

void Input::releaseAllHeldKeys() { heldKeys.reset(); }

// Stored as doubles to match what glfwGetCursorPos fills; only x and y are ever read.
void Input::setCursorOverride(const glm::vec2& position) {
    cursorOverridden = true;
    cursorOverride = glm::dvec2(position);
}

void Input::clearCursorOverride() { cursorOverridden = false; }

void Input::reset() {
    window = nullptr;
    std::fill(std::begin(mouseButtonStates), std::end(mouseButtonStates), 0);
    std::fill(std::begin(keyStates), std::end(keyStates), 0);
    clearEvents();
    mousePosition = glm::vec3(0.0f);
    mouseDelta = glm::vec3(0.0f);
    heldKeys.reset();
    cursorOverridden = false;
}
