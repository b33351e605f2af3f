#pragma once

#include "game/Object3D.h"

#include <glm/glm.hpp>

// The ball. After every step of the game world, while the level is played,
// it is pushed along +x, steered along z with D and A and kept within its
// speed limits; SPACE makes it jump from the ground. Its children are the
// death burst (child 0) and the landing puff (child 1).
class Player : public Object3D {
public:
    Player(float speed, float steerFactor, std::shared_ptr<Mesh> mesh, glm::mat4 model, Shader* shader,
           Material material);

    // Once per frame: the drawn pose is the world's after the frame's steps.
    void update() override;
    // After each world step: the landing puff, the push, steering, the speed
    // limits and the jump of the frame's SPACE, in the first step that finds
    // the ball on the ground.
    void fixedUpdate(float dt) override;
    // The death: the ball is no longer drawn and bursts, once.
    void disable() override;
    // Ground and accelerator pads carry the ball; an obstacle ends the attempt.
    void onContact(Object3D* other, const phys::ContactPair& pairs, bool isFirst) override;

    void jump();
    void setGrounded(bool isGrounded);
    void steerRight();
    void steerLeft();
    // Applies this step's impulse and clamps the velocity: never backwards,
    // sideways at most speed x steerFactor.
    void applyMovement();
    // 0: death burst, 1: landing puff, at the ball's position.
    void emitParticles(int kind);

    [[nodiscard]] bool isGrounded() const { return grounded; }
    [[nodiscard]] bool getWasGrounded() const { return wasGrounded; }
    [[nodiscard]] float getSpeed() const { return speed; }
    [[nodiscard]] float getSteerFactor() const { return steerFactor; }
    [[nodiscard]] glm::vec3 getVelocity() const { return velocity; }
    [[nodiscard]] glm::vec3 getImpulse() const { return impulse; }

private:
    bool wasGrounded = false;
    bool grounded = false;
    float speed;
    glm::vec3 velocity{0.0f};
    glm::vec3 impulse;
    float steerFactor;
    // Steps run since the last frame's update.
    int stepsThisFrame = 0;
    // SPACE was pressed and the ball has not jumped for it yet.
    bool jumpWanted = false;
    // D or A was pressed in the frame and has not steered a step yet.
    bool tapRight = false;
    bool tapLeft = false;

    // Adds the poll's presses of SPACE, D and A to those still waiting.
    void notePresses();
    // Forgets the presses still waiting.
    void dropPresses();
    // Whether a contact's normal says the surface lies under the ball.
    void groundTest(const phys::ContactPair& pairs, bool isFirst);
};
