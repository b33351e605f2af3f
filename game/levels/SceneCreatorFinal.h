#pragma once

#include "game/levels/SceneCreator.h"

// The closing scene: the ball beside a heap of green blocks behind the
// closing message. Nothing is cached; the camera is kept behind the ball.
class SceneCreatorFinal : public SceneCreator {
public:
    using SceneCreator::SceneCreator;

    void createScene() override;
    void recreateScene() override;
    void update() override;
};
