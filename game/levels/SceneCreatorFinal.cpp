/*
 * Builds the final level: a short ground, a heap of blocks in random shades of green, and the
 * ball, and it keeps the active camera behind the ball every frame. createScene fills no cache: it
 * loads the ball texture and the block model itself, so each recreateScene reads both files again.
 * update runs the scene first and then moves the camera, so the camera follows the ball's position
 * after that frame's scene update.
 */
#include "game/levels/SceneCreatorFinal.h"

#include "game/Obstacle.h"
#include "game/Object3D.h"
#include "game/Player.h"
#include "game/Random.h"
#include "game/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// The heap of blocks, written with z as the up axis.
const SceneCreator::ZUpEntry kBlocks[] = {
    {{-197, 2.5f, 0.8f}, {45, 1, 1, 1}, {1, 1, 1}, true},
    {{-197, -1.9f, 1.1f}, {36, 1, 1, 1}, {1, 1, 1}, true},
    {{-195, -0.95f, 1.11f}, {12, 1, 0, 1}, {1, 1, 1}, true},
    {{-195, -0.95f, 1.11f}, {12, 1, 0, 1}, {1, 1, 1}, true},
    {{-194, 2.2f, 0.5f}, {90, 1, 0, 1}, {1, 1, 1}, true},
    {{-194.2f, 3, 0.7f}, {47, 1, 0, 1}, {1, 1, 1}, true},
    {{-192, -1.8f, 1.5f}, {44, 1, 0, 1}, {1, 1, 1}, true},
    {{-191, -1.93f, 0.46f}, {11, 1, 1, 0}, {1, 1, 1}, true},
    {{-194.2f, -2.48f, 0.84f}, {66, 0, 1, 1}, {1, 1, 1}, true},
    {{-196, -0.04f, 0.03f}, {99, 1, 0, 1}, {1, 1, 1}, true},
    {{-192, 0, 0.7f}, {81, 1, 0, 1}, {1, 1, 1}, true},
    {{-191, 1, 0.7f}, {111, 1, 1, 1}, {1, 1, 1}, true},
    {{-199.5f, 0, 0.25f}, {0, 1, 1, 1}, {1, 1, 1}, true},
};

// A shade of green: blue is drawn first, then red.
glm::vec3 randomGreen()
{
    // Two separate statements fix the order of the draws; as arguments to one glm::vec3 call,
    // their evaluation order would be unspecified in C++.
    const float blue = randomFloat() / 2.0f;
    const float red = randomFloat() / 2.0f;
    return glm::vec3(red, 1.0f, blue);
}

} // namespace

void SceneCreatorFinal::createScene()
{
    fallLimit = -10.0f;
    goalX = 127.0f;
    threshold = glm::vec3(-7.0f, 10.0f, -7.0f);
    const auto testDiff = std::make_shared<Texture>("test_texture.dds");
    createBall({testDiff, Mesh::createSphere(0.3f, 32, 32), translation({-200.0f, 1.5f, 0.0f}),
                {-200.0f, 2.8f, 0.0f}, {0.25f, 0.25f}});

    // The ground collides far beyond the part that is drawn.
    auto* ground = new Object3D(Mesh::createBox(8.0f, 1.0f, 5.0f), translation({-197.0f, 0.0f, 0.0f}), objectShader,
                                colourMaterial({0.8f, 1.0f, 0.6f}, {7.5f, 1.25f}));
    // The collider half length is 27 against the drawn 8, so the ball rolls on ground from x -224
    // to -170 while the box drawn covers only -205 to -189.
    addKinematicBox(ground, phys::Pose({-197.0f, 0.0f, 0.0f}), {27.0f, 1.0f, 5.0f}, "Ground");

    // Loaded once per createScene and shared by every block.
    const auto obstacleMesh = Mesh::loadObj("assets/objects/test.obj");
    for (const ZUpEntry& entry : kBlocks) {
        // A new random shade is drawn for each block, so the colours change on every rebuild.
        const Material obstacleMat = colourMaterial(randomGreen());
        const WorldBox box = toWorld(entry);
        // Every row of kBlocks has size {1, 1, 1}, so scaling by the z-up size instead of the
        // world half extents gives the same model.
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), box.position) *
                                               glm::mat4_cast(box.rotation),
                                           entry.size);
        auto* block = new Obstacle(obstacleMesh, model, objectShader, obstacleMat);
        block->active = entry.active;
        addKinematicBox(block, phys::Pose(box.position, box.rotation), box.halfExtents, "Obstacle");
    }
}

void SceneCreatorFinal::recreateScene()
{
    scene->clear();
    createScene();
}

void SceneCreatorFinal::update()
{
    scene->update();
    // Keep whichever camera is active behind the ball.
    Player* ball = findPlayer();
    Camera* camera = scene->getActiveCamera();
    // Nothing to follow when there is no ball or no active camera, so the camera is left where it
    // is.
    if (!ball || !camera)
        return;
    const glm::vec3 playerPos = ball->transform.getPosition();
    // The camera sits 6 units behind the ball on x and 1 above it; with the ball at its start
    // (-200, 2.8, 0), the camera goes to (-206, 3.8, 0).
    camera->transform.setPosition(playerPos + glm::vec3(-6.0f, 1.0f, 0.0f));
    camera->setTransformIsView(false);
}
