#pragma once

#include "game/levels/SceneCreator.h"

// Level 2: four slabs with fixed bars and cubes, and walls that a click removes.
class SceneCreator2 : public SceneCreator {
public:
    using SceneCreator::SceneCreator;

    void createScene() override;
    void recreateScene() override;
    void attachCamera(Camera* camera) override;
    void update() override;
};
