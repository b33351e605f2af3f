#include "game/Player.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "game/GameState.h"
#include "game/physics/PhysicsWorld.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

namespace {

constexpr float groundSpeed = 5.0f;
constexpr float acceleratorGain = 0.5f;
constexpr float jumpImpulse = 95.0f;
// A surface counts as ground when its normal is within about 37 degrees of up.
constexpr float groundNormalLimit = 0.8f;
constexpr std::size_t contactBufferSize = 64;

bool isPlaying()
{
    const GameState* state = GameState::getInstance();
    return state && state->getState() == GameState::Playing;
}

} // namespace

Player::Player(float speedIn, float steerFactorIn, std::shared_ptr<Mesh> meshIn, glm::mat4 model,
               Shader* shaderIn, Material materialIn)
    : Object3D(std::move(meshIn), model, shaderIn, std::move(materialIn)), speed(speedIn),
      impulse(speedIn, 0.0f, 0.0f), steerFactor(steerFactorIn)
{
    active = true;
}

void Player::update()
{
    Object::update();
    if (actor)
        transform.setMatrix(actor->getGlobalPose());
    // A frame that ran no step (a fast machine runs several frames per step)
    // hands its SPACE and its taps of D and A to the next step; not while
    // time stands still (the free camera, whose keys move the camera). A
    // frame whose steps never found the ground drops its SPACE.
    if (stepsThisFrame == 0 && isPlaying() && Time::getTimeScale() > 0.0f)
        notePresses();
    else
        dropPresses();
    stepsThisFrame = 0;
}

void Player::fixedUpdate(float dt)
{
    const bool firstStep = stepsThisFrame++ == 0;
    Object::fixedUpdate(dt);
    if (actor)
        transform.setMatrix(actor->getGlobalPose());

    if (!wasGrounded && grounded && active)
        emitParticles(1);

    impulse = glm::vec3(speed, 0.0f, 0.0f);
    // Off the playing state the ball only rolls on under the physics, and the
    // grounded flags are not rolled over.
    if (!isPlaying()) {
        dropPresses();
        return;
    }

    // The frame's presses are read in its first step. A key pressed and
    // released within one poll is not down any more, yet it steers this step.
    if (firstStep)
        notePresses();
    if (tapRight || Input::isKeyDown(GLFW_KEY_D))
        steerRight();
    if (tapLeft || Input::isKeyDown(GLFW_KEY_A))
        steerLeft();
    tapRight = false;
    tapLeft = false;
    applyMovement();
    // SPACE jumps once, in the first of the frame's steps that finds the ball
    // on the ground: it may land in a later step of a long frame.
    if (jumpWanted && grounded) {
        jump();
        jumpWanted = false;
    }

    wasGrounded = grounded;
    grounded = false;
}

void Player::notePresses()
{
    jumpWanted = jumpWanted || Input::isKeyPressed(GLFW_KEY_SPACE);
    tapRight = tapRight || Input::isKeyPressed(GLFW_KEY_D);
    tapLeft = tapLeft || Input::isKeyPressed(GLFW_KEY_A);
}

void Player::dropPresses()
{
    jumpWanted = false;
    tapRight = false;
    tapLeft = false;
}

void Player::disable()
{
    if (!active)
        return;
    active = false;
    emitParticles(0);
}

void Player::groundTest(const phys::ContactPair& pairs, bool isFirst)
{
    phys::ContactPoint points[contactBufferSize];
    const std::size_t count = pairs.extractContacts(points, contactBufferSize);
    if (count == 0)
        return;
    // The normal points the way the pair's first actor would move to separate,
    // so seen from the ball it points up when the ball is first.
    const float d = glm::dot(points[0].normal, glm::vec3(0.0f, 1.0f, 0.0f));
    if ((isFirst && d > groundNormalLimit) || (!isFirst && d < -groundNormalLimit))
        setGrounded(true);
}

void Player::onContact(Object3D* other, const phys::ContactPair& pairs, bool isFirst)
{
    if (!other || !other->getActor())
        return;
    const std::string& tag = other->getActor()->getName();
    if (tag == "Ground") {
        groundTest(pairs, isFirst);
        speed = groundSpeed;
    } else if (tag == "Accelerator") {
        groundTest(pairs, isFirst);
        speed += acceleratorGain;
    } else if (tag == "Obstacle") {
        if (GameState* state = GameState::getInstance())
            state->setGameOver();
    }
}

void Player::jump()
{
    if (grounded && actor)
        actor->addImpulse(glm::vec3(0.0f, jumpImpulse, 0.0f));
}

void Player::setGrounded(bool isGrounded)
{
    grounded = isGrounded;
}

void Player::steerRight()
{
    impulse.z += speed * steerFactor;
}

void Player::steerLeft()
{
    impulse.z -= speed * steerFactor;
}

void Player::applyMovement()
{
    if (!actor)
        return;
    // The impulse lands at the next step, on top of the velocity set here.
    actor->addImpulse(impulse);
    velocity = actor->getLinearVelocity();
    const float sideLimit = speed * steerFactor;
    velocity.x = std::min(std::max(velocity.x, 0.0f), speed);
    velocity.z = std::min(std::max(velocity.z, -sideLimit), sideLimit);
    actor->setLinearVelocity(velocity);
}

void Player::emitParticles(int kind)
{
    if (kind != 0 && kind != 1)
        return;
    const auto index = static_cast<std::size_t>(kind);
    if (index >= children.size() || !children[index])
        return;
    children[index]->enable(transform.getPosition());
}
