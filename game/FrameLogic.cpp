/*
 * Runs each frame's game logic after the level update. It places the camera, either behind the
 * ball or as the free camera, toggles the free camera with F4, and then picks objects under the
 * cursor while playing or runs the end screen otherwise. FrameLogicState carries the cameras and
 * the positions between frames, the caller owns fade, and the time scale is set globally through
 * Time. pickObject reads camPos and mousePos that followBall wrote, so it uses the latest follow
 * frame even while the free camera flies.
 */
#include "game/FrameLogic.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Utils.h"
#include "game/GameState.h"
#include "game/Object3D.h"
#include "game/Player.h"
#include "game/Scene.h"
#include "game/SceneManager.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const glm::vec3 kWhite{1.0f, 1.0f, 1.0f};
// Six units behind along -x, the way the ball rolls, and one unit up: a ball at (10, 0, 0) puts
// the camera at (4, 1, 0).
const glm::vec3 kFollowOffset{-6.0f, 1.0f, 0.0f};

// What changes by real time (the end-screen blur, the free camera) is given
// as its change over 1/60 s, one step's worth (Time::getRealDeltaSteps).
// The end-screen fade moves at most as far in one frame as in a frame of a
// 12 fps machine: a frame that built a level or stalled does not blur the
// screen at once.
constexpr float kMaxFadeSteps = 60.0f / 12.0f;
// The free camera's speed keys stop at these, in units per 1/60 s.
constexpr float kMinDebugSpeed = 0.01f;
constexpr float kMaxDebugSpeed = 100.0f;

std::string formatVec3(const glm::vec3& v)
{
    char buffer[160];
    // snprintf truncates a longer text to fit the buffer.
    std::snprintf(buffer, sizeof buffer, "vec3(%f, %f, %f)", v.x, v.y, v.z);
    return buffer;
}

// The free camera's move of this frame: only the first held key counts.
glm::vec3 freeCameraMove()
{
    struct KeyMove {
        int key;
        glm::vec3 move;
    };
    // The table is searched in order, so W wins over S, and two keys never combine into a
    // diagonal.
    static const KeyMove kMoves[] = {
        {GLFW_KEY_W, {0, 1, 0}},          {GLFW_KEY_S, {0, -1, 0}}, {GLFW_KEY_A, {-1, 0, 0}},
        {GLFW_KEY_D, {1, 0, 0}},          {GLFW_KEY_LEFT_SHIFT, {0, 0, 1}},
        {GLFW_KEY_SPACE, {0, 0, -1}},
    };
    for (const KeyMove& m : kMoves) {
        if (Input::isKeyDown(m.key))
            return m.move;
    }
    return glm::vec3(0.0f);
}

void moveFreeCamera(FrameLogicState& s, const FrameView& view, std::vector<TextInfo>& txtInfo)
{
    const glm::vec3 planeMov = freeCameraMove();
    // Held keypad minus and plus change the speed by 5/6 and 1.2 per 1/60 s.
    const float frames = Time::getRealDeltaSteps();
    if (Input::isKeyDown(GLFW_KEY_KP_SUBTRACT))
        s.debugSpeed *= std::pow(5.0f / 6.0f, frames);
    if (Input::isKeyDown(GLFW_KEY_KP_ADD))
        s.debugSpeed *= std::pow(1.2f, frames);
    // Holding plus at one step per frame takes about 26 frames to go from 1 to the cap of 100,
    // since 1.2^25 is about 95. Holding minus takes about as long to fall to 0.01.
    s.debugSpeed = std::clamp(s.debugSpeed, kMinDebugSpeed, kMaxDebugSpeed);

    // With no active camera the HUD shows the origin.
    const glm::vec3 cameraPos = view.activeCamera ? view.activeCamera->transform.getPosition() : glm::vec3(0.0f);
    const std::string info = "Camera Pos: " + formatVec3(cameraPos) + " | Ball Pos: " + formatVec3(s.ballPosGLM);
    txtInfo.emplace_back(info, glm::vec3(0.0f, 0.0f, 0.3f), kWhite);

    // localToWorldDirection turns the key's local axis into a world direction using the free
    // camera's matrix. The camera is then moved by the negated result.
    if (glm::length(planeMov) > 0.0f) {
        const glm::vec3 movement =
            localToWorldDirection(s.debugCamera->transform.getMatrix(), planeMov * s.debugSpeed * frames);
        s.debugCamera->transform.translate(-movement);
    }
}

void followBall(FrameLogicState& s, const FrameView& view)
{
    // Without a ball or a camera, camPos, ballPosGLM and mousePos keep the values of the last
    // frame that had them.
    if (!view.ball || !view.activeCamera)
        return;
    s.ballPosGLM = view.ball->transform.getPosition();
    s.camPos = s.ballPosGLM + kFollowOffset;
    view.activeCamera->transform.setPosition(s.camPos);
    view.activeCamera->setTransformIsView(false);
    // This is the world point under the cursor; pickObject casts its ray toward it.
    s.mousePos = view.activeCamera->screenToWorld(Input::getMousePosition());
}

struct EndScreen {
    int state;
    // Per 1/60 s of real time.
    float fadeStep;
    const char* title;
    float titleOffset;
    glm::vec3 titleColour;
    const char* hint;
};
// A state missing from this table, such as Playing, has no end screen.
const EndScreen kEndScreens[] = {
    {GameState::GameOver, 0.005f, "Game Over", 100.0f, kWhite, "Press SPACE to restart. "},
    {GameState::LevelCompleted, 0.01f, "Completed", 100.0f, {0.8f, 1.0f, 0.8f}, "Press SPACE to continue. "},
    {GameState::GameFinished, 0.05f, "Congratulations you finished the game!", 380.0f, kWhite,
     "Press SPACE to end. "},
};

} // namespace

FrameView readFrame(SceneManager& sceneManager)
{
    FrameView view;
    view.ball = sceneManager.getPlayer();
    view.scene = sceneManager.getScene();
    view.state = sceneManager.getGameState();
    // The scene must be non-null, because it is dereferenced here.
    view.activeCamera = view.scene->getActiveCamera();
    return view;
}

void placeCamera(FrameLogicState& s, const FrameView& view, std::vector<TextInfo>& txtInfo)
{
    if (s.debugMode)
        moveFreeCamera(s, view, txtInfo);
    else
        followBall(s, view);
}

void switchFreeCamera(FrameLogicState& s, const FrameView& view)
{
    if (!Input::isKeyPressed(GLFW_KEY_F4))
        return;
    s.debugMode = !s.debugMode;
    if (s.debugMode) {
        // The previous camera is saved so turning the mode off restores it. The free camera copies
        // its matrix, so it starts where the follow camera was placed this frame, and time scale 0
        // freezes the game.
        s.previousCamera = view.activeCamera;
        view.scene->setActiveCamera(s.debugCamera.get());
        if (view.activeCamera)
            s.debugCamera->transform.setMatrix(view.activeCamera->transform.getMatrix());
        Time::setTimeScale(kFreeCameraTimeScale);
    } else {
        Time::setTimeScale(kPlayingTimeScale);
        view.scene->setActiveCamera(s.previousCamera);
    }
}

void pickObject(const FrameLogicState& s, Scene& scene, const FrameSettings& settings,
                std::vector<TextInfo>& txtInfo)
{
    const phys::World* world = scene.getWorld();
    const glm::vec3 toCursor = s.mousePos - s.camPos;
    // A zero-length ray is skipped because normalize would divide by zero.
    if (!world || glm::length(toCursor) <= 0.0f)
        return;
    phys::RaycastHit hit;
    if (!world->raycast(s.camPos, glm::normalize(toCursor), settings.farPlane, hit) || !hit.actor)
        return;
    // Every actor's user data must be an Object3D or null.
    auto* object = static_cast<Object3D*>(hit.actor->getUserData());
    if (!object)
        return;

    // A press takes priority over a release, and either one over hover, so a click frame shows no
    // name label.
    if (Input::isMousePressed(0)) {
        object->onClick();
    } else if (Input::isMouseReleased(0)) {
        object->onRelease();
    } else {
        const glm::vec3 cursor = Input::getMousePosition();
        // The cursor's y is flipped to the HUD's bottom-left origin.
        txtInfo.emplace_back(object->getName(), glm::vec3(cursor.x, settings.height - cursor.y, 0.5f), kWhite);
        object->onHover();
    }
}

bool runEndScreen(int state, float& fade, SceneManager& sceneManager, const FrameSettings& settings,
                  std::vector<TextInfo>& txtInfo)
{
    const auto screen = std::find_if(std::begin(kEndScreens), std::end(kEndScreens),
                                     [state](const EndScreen& e) { return e.state == state; });
    if (screen == std::end(kEndScreens))
        return true;

    const float w = settings.width;
    const float h = settings.height;
    Time::setTimeScale(kEndScreenTimeScale);
    // At 60 fps there is one step per frame, so Game Over reaches full blur after 200 frames and
    // the finished screen at 0.05 after 20.
    fade = std::clamp(fade + screen->fadeStep * std::min(Time::getRealDeltaSteps(), kMaxFadeSteps), 0.0f, 1.0f);
    txtInfo.emplace_back(screen->title, glm::vec3(w / 2.0f - screen->titleOffset, h / 2.0f, 1.0f),
                         screen->titleColour);
    txtInfo.emplace_back(screen->hint, glm::vec3(w / 2.0f - 50.0f, 100.0f, 0.3f), kWhite);
    if (!Input::isKeyPressed(GLFW_KEY_SPACE))
        return true;

    // Ending the game drops all of the frame's lines and leaves fade and the time scale as they
    // are.
    if (state == GameState::GameFinished) {
        txtInfo.clear();
        return false;
    }
    if (state == GameState::GameOver)
        sceneManager.restartLevel();
    else
        sceneManager.nextLevel();
    // After a restart or the next level, the blur and normal speed return.
    fade = 0.0f;
    Time::setTimeScale(kPlayingTimeScale);
    return true;
}

bool runFrameLogic(FrameLogicState& s, SceneManager& sceneManager, const FrameView& view, float& fade,
                   const FrameSettings& settings, std::vector<TextInfo>& txtInfo)
{
    // The camera is placed before F4 is read, so on the F4 frame the camera moves in the old mode
    // and view keeps the old camera.
    placeCamera(s, view, txtInfo);
    switchFreeCamera(s, view);
    if (view.state == GameState::Playing) {
        pickObject(s, *view.scene, settings, txtInfo);
        return true;
    }
    return runEndScreen(view.state, fade, sceneManager, settings, txtInfo);
}
