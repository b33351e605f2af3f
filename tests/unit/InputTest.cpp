/*
 * Drives the static input tables straight through the GLFW callbacks and checks the per-frame edge
 * states that Input::update clears. SetUp and TearDown reset the shared static state, so no test
 * sees keys left over from another. Pressed and released flags last from their event until the
 * next update, and held keys read as down. Codes outside the key and button tables are dropped. A
 * cursor override stands in for real movement so that position deltas can be checked exactly.
 */
#include "engine/Input.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }

    // The helpers call the callbacks with a null window and zero for the scancode and mods.
    static void key(int code, int action) { Input::keyCallback(nullptr, code, 0, action, 0); }
    static void button(int code, int action) { Input::mouseButtonCallback(nullptr, code, action, 0); }
};

// A tap shorter than a frame (common at low frame rates) is still a press in
// that frame, and only in that frame.
TEST_F(InputTest, KeyPressAndReleaseInOnePollIsAPress) {
    // A press and a release that both arrive before the next update both count, so the key reads
    // as pressed and as up in the same frame.
    Input::update();
    key(GLFW_KEY_SPACE, GLFW_PRESS);
    key(GLFW_KEY_SPACE, GLFW_RELEASE);
    EXPECT_TRUE(Input::isKeyPressed(GLFW_KEY_SPACE));
    EXPECT_TRUE(Input::isKeyUp(GLFW_KEY_SPACE));
    Input::update();
    EXPECT_FALSE(Input::isKeyPressed(GLFW_KEY_SPACE));
}

TEST_F(InputTest, PressIsSeenUntilTheNextUpdateAndRepeatIsNotAPress) {
    Input::update();
    key(GLFW_KEY_RIGHT, GLFW_PRESS);
    EXPECT_TRUE(Input::isKeyPressed(GLFW_KEY_RIGHT));
    EXPECT_TRUE(Input::isKeyPressed(GLFW_KEY_RIGHT)); // still there at the top of the next frame

    Input::update();
    EXPECT_FALSE(Input::isKeyPressed(GLFW_KEY_RIGHT));
    // A GLFW_REPEAT event from holding the key sets neither the pressed flag nor the up flag.
    key(GLFW_KEY_RIGHT, GLFW_REPEAT);
    EXPECT_FALSE(Input::isKeyPressed(GLFW_KEY_RIGHT));
    EXPECT_FALSE(Input::isKeyUp(GLFW_KEY_RIGHT));
}

TEST_F(InputTest, MouseButtonStatesOverHeldFrames) {
    Input::update();
    button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    EXPECT_TRUE(Input::isMousePressed(0));
    EXPECT_FALSE(Input::isMouseReleased(0));

    // The button is held across an update with no new event, so neither edge flag is set.
    Input::update(); // held, no event
    EXPECT_FALSE(Input::isMousePressed(0));
    EXPECT_FALSE(Input::isMouseReleased(0));

    Input::update();
    button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    EXPECT_FALSE(Input::isMousePressed(0));
    EXPECT_TRUE(Input::isMouseReleased(0));
}

TEST_F(InputTest, ClickWithinOnePollIsAPressAndARelease) {
    Input::update();
    button(1, GLFW_PRESS);
    button(1, GLFW_RELEASE);
    EXPECT_TRUE(Input::isMousePressed(1));
    EXPECT_TRUE(Input::isMouseReleased(1));
    Input::update();
    EXPECT_FALSE(Input::isMousePressed(1));
    EXPECT_FALSE(Input::isMouseReleased(1));
}

TEST_F(InputTest, CodesOutsideTheTablesAreIgnored) {
    Input::update();
    // Each of these codes lies outside its table (GLFW_KEY_UNKNOWN is -1). None may write into any
    // slot, and queries with such codes must read false.
    key(GLFW_KEY_UNKNOWN, GLFW_PRESS);
    key(Input::keyCount, GLFW_PRESS);
    key(100000, GLFW_PRESS);
    button(-1, GLFW_PRESS);
    button(Input::mouseButtonCount, GLFW_PRESS);
    for (int code = 0; code < Input::keyCount; ++code) {
        ASSERT_FALSE(Input::isKeyPressed(code)) << code;
    }
    for (int code = 0; code < Input::mouseButtonCount; ++code) {
        ASSERT_FALSE(Input::isMousePressed(code)) << code;
    }
    EXPECT_FALSE(Input::isKeyPressed(-1));
    EXPECT_FALSE(Input::isKeyPressed(Input::keyCount));
    EXPECT_FALSE(Input::isMousePressed(Input::mouseButtonCount));
    EXPECT_FALSE(Input::isMouseReleased(-1));
}

TEST_F(InputTest, CursorDeltaStartsFromTheOrigin) {
    // Before any update the position is the origin, so the first delta is the whole first
    // position: 120.5 - 0 and -30 - 0.
    EXPECT_EQ(Input::getMousePosition(), glm::vec3(0.0f));
    Input::setCursorOverride({120.5f, -30.0f});
    Input::update();
    EXPECT_EQ(Input::getMousePosition(), glm::vec3(120.5f, -30.0f, 0.0f));
    EXPECT_EQ(Input::getMouseDelta(), glm::vec3(120.5f, -30.0f, 0.0f));

    Input::setCursorOverride({100.0f, 10.0f});
    Input::update();
    // The second delta is 100 - 120.5 = -20.5 and 10 - (-30) = 40, and z stays 0.
    EXPECT_EQ(Input::getMouseDelta(), glm::vec3(-20.5f, 40.0f, 0.0f));

    Input::update(); // no movement
    EXPECT_EQ(Input::getMouseDelta(), glm::vec3(0.0f));
}

TEST_F(InputTest, HeldKeysReadAsDownWithoutEvents) {
    EXPECT_FALSE(Input::isKeyDown(GLFW_KEY_D));
    // holdKey marks a key as down without any event, so isKeyDown is true but no press edge is
    // set. Letting go reads false at once, even before the next update.
    Input::holdKey(GLFW_KEY_D, true);
    Input::update();
    EXPECT_TRUE(Input::isKeyDown(GLFW_KEY_D));
    EXPECT_FALSE(Input::isKeyPressed(GLFW_KEY_D));
    EXPECT_FALSE(Input::isKeyDown(GLFW_KEY_A));
    Input::holdKey(GLFW_KEY_D, false);
    EXPECT_FALSE(Input::isKeyDown(GLFW_KEY_D));
}

} // namespace
