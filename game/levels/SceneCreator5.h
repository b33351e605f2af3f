#pragma once

#include "game/levels/SceneCreator.h"

// Level 5: rising steps, a ramp, sliding platforms and walls that a click removes.
class SceneCreator5 : public SceneCreator {
public:
    using SceneCreator::SceneCreator;

    void createScene() override;
    void recreateScene() override;
    void attachCamera(Camera* camera) override;
    void update() override;
};
