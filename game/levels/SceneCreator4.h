#pragma once

#include "game/levels/SceneCreator.h"

// Level 4: small weaving slabs, moving blocks and gates that a swipe opens.
class SceneCreator4 : public SceneCreator {
public:
    using SceneCreator::SceneCreator;

    void createScene() override;
    void recreateScene() override;
    void attachCamera(Camera* camera) override;
    void update() override;
};
