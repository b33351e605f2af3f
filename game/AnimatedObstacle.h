#pragma once

#include "game/Obstacle.h"

#include <glm/glm.hpp>

// A piece that slides its actor between two points: once (clamp), over and
// over (loop) or back and forth (ping-pong). While clickable, a click stops or
// restarts it and it shows red, green under the cursor.
class AnimatedObstacle : public Obstacle {
public:
    enum Mode { Clamp = 0, Loop = 1, PingPong = 2 };

    AnimatedObstacle(glm::vec3 start, glm::vec3 end, float duration, std::shared_ptr<Mesh> mesh,
                     glm::mat4 model, Shader* shader, Material material);

    // Once per frame: shows red while clickable (green under the cursor).
    void update() override;
    // After each world step: the next step's motion.
    void fixedUpdate(float dt) override;
    void onClick() override;
    void onHover() override;

    // Advances the phase by dt seconds of game time (while running) and
    // steers the actor to where that phase puts it.
    void animate(float dt);
    void start();
    void stop();
    // Advances the phase by the given fraction of the duration.
    void setStartOffset(float x);
    void setMode(int newMode);
    void setClickable(bool isClickable);
    // Flips the motion whether clickable or not.
    void toggle();

    [[nodiscard]] float getPhase() const { return phase; }
    [[nodiscard]] float getDuration() const { return duration; }
    [[nodiscard]] bool isRunning() const { return running; }
    [[nodiscard]] int getMode() const { return mode; }
    [[nodiscard]] bool isClickable() const { return clickable; }
    [[nodiscard]] float getStartOffset() const { return startOffset; }
    [[nodiscard]] glm::vec3 getStart() const { return start_; }
    [[nodiscard]] glm::vec3 getEnd() const { return end_; }

protected:
    float duration;
    float phase = 0.0f;
    bool running = true;
    glm::vec3 start_;
    glm::vec3 end_;
    int mode = Loop;
    float startOffset = 0.0f;
    bool clickable = true;
};
