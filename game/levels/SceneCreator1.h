#pragma once

#include "game/levels/SceneCreator.h"

// Level 1: three long slabs, fixed blocks, a row of sliding blocks and two
// gates that a swipe opens.
class SceneCreator1 : public SceneCreator {
public:
    using SceneCreator::SceneCreator;

    void createScene() override;
    void recreateScene() override;
    void attachCamera(Camera* camera) override;
    void update() override;
};
