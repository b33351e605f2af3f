#pragma once

#include <glm/glm.hpp>

struct GLFWwindow;

// Keyboard and mouse state of one frame. update() clears the event tables
// before the frame's event poll; the callbacks then record the last action
// of each key and button within that poll, and whether a press (or a
// release) came at all: a tap pressed and released within one frame still
// counts as a press in that frame. Holding a key is asked of the window
// directly (isKeyDown).
class Input {
public:
    static constexpr int keyCount = 360;
    static constexpr int mouseButtonCount = 8;

    // Stores the window and installs the mouse-button and key callbacks.
    static void init(GLFWwindow* window);
    // Clears both tables and reads the cursor (position and delta).
    static void update();

    // Key codes and buttons outside the tables (GLFW reports unknown keys as -1) are ignored.
    static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);

    [[nodiscard]] static bool isKeyPressed(int key);
    [[nodiscard]] static bool isKeyDown(int key);
    [[nodiscard]] static bool isKeyUp(int key);
    [[nodiscard]] static bool isMousePressed(int button);
    [[nodiscard]] static bool isMouseReleased(int button);
    [[nodiscard]] static glm::vec3 getMousePosition();
    [[nodiscard]] static glm::vec3 getMouseDelta();

    // Scripted input for tests and the gameplay harness. A held key reads as
    // down in isKeyDown whatever the window says; a cursor override is what
    // update() reads in place of the real pointer.
    static void holdKey(int key, bool held);
    static void releaseAllHeldKeys();
    static void setCursorOverride(const glm::vec2& position);
    static void clearCursorOverride();
    // Back to the state at program start: no window, empty tables, zero
    // vectors, no scripted keys or cursor.
    static void reset();

private:
    static GLFWwindow* window;
    static unsigned char keyStates[keyCount];
    static unsigned char mouseButtonStates[mouseButtonCount];
    static glm::vec3 mousePosition;
    static glm::vec3 mouseDelta;
};
