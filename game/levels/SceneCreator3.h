#pragma once

#include "game/levels/SceneCreator.h"

// Level 3: six slabs far apart, with ramps that a click turns into accelerators.
class SceneCreator3 : public SceneCreator {
public:
    using SceneCreator::SceneCreator;

    void createScene() override;
    void recreateScene() override;
    void attachCamera(Camera* camera) override;
    void update() override;
};
