/*
 * Builds level 2: four slabs (one tilted), a list of bars, cubes and walls converted from z-up
 * data, and six walls that react to a click. createScene lowers the fall limit, sets the goal,
 * fills the caches and adds the ball first. It then gives every piece a box actor that gets the
 * same position and rotation as its drawn model. recreateScene clears the scene and rebuilds from
 * the still-full caches, and update only forwards to the scene.
 */
#include "game/levels/SceneCreator2.h"

#include "game/ClickObstacle.h"
#include "game/Obstacle.h"
#include "game/Object3D.h"
#include "game/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

const SceneCreator::CacheEntry kTextures[] = {{"playerTxt", "ball_texture.dds"}};
const SceneCreator::CacheEntry kMeshes[] = {{"playerModel", "assets/objects/ball.obj"}};

const glm::vec3 kGround{0.8f, 1.0f, 0.6f};
const glm::vec3 kRed{1.0f, 0.0f, 0.0f};

// Slab 2 is tilted about +z; the others lie flat.
struct SlabRow {
    glm::vec3 half;
    glm::vec3 position;
    float turnZ;
    glm::vec2 uv;
};
// The second slab sits lower and is turned -5 degrees about z, so its surface falls as x grows,
// leading down from the first slab at height 0 toward the third at -8.13. The third slab is the
// widest, with a z half of 11.
const SlabRow kSlabs[] = {
    {{27, 1, 5}, {-176.5f, 0, 0}, 0.0f, {7.5f, 1.25f}},
    {{30, 1, 5}, {-116, -5, 0}, -5.0f, {27.5f, 1.25f}},
    {{100, 1, 11}, {17, -8.13f, 0}, 0.0f, {25, 1.25f}},
    {{27, 1, 5}, {114, -9, 0}, 0.0f, {25, 1.25f}},
};

// Bars, cubes and walls, written with z as the up axis.
const SceneCreator::ZUpEntry kObstacles[] = {
    {{-180, 0, 1.2f}, {0, 0, 0, 0}, {0.5f, 5, 0.2f}, true},
    {{-170, 0, 1.3f}, {0, 0, 0, 0}, {0.5f, 5, 0.3f}, true},
    {{-160, 0, 1.5f}, {0, 0, 0, 0}, {0.5f, 5, 0.5f}, true},
    {{-150, 0, 1.8f}, {0, 0, 0, 0}, {0.5f, 5, 0.8f}, true},
    {{-134.77f, 2.4f, -2.28f}, {45, 1, 1, 1}, {1, 1, 1}, true},
    {{-121.23f, -2.8f, -3.35f}, {-45, 1, 1, 1}, {1, 1, 1}, true},
    {{-105.54f, 2, -4.79f}, {45, 1, 1, 1}, {1, 1, 1}, true},
    {{-86.486f, 0, -6.1f}, {5, 0, 1, 0}, {0.5f, 5, 0.5f}, true},
    {{-56, 0, -5}, {-90, 1, 0, 0}, {27, 5, 1}, true},
    {{15, 0, -5}, {-90, 1, 0, 0}, {27, 5, 1}, true},
    {{81, 0, -5}, {-90, 1, 0, 0}, {27, 5, 1}, true},
    {{-57.7379f, -2.80813f, -5.2f}, {2.5f, 0, 0, 1}, {25, 0.8f, 2}, true},
    {{-57.7379f, -9.02719f, -5.2f}, {-2.5f, 0, 0, 1}, {25, 0.8f, 2}, true},
    {{-6, 5.93937f, -6.72f}, {-55, 0, 0, 1}, {0.5f, 7.76f, 0.5f}, true},
    {{12, 5.93f, -6.72f}, {55, 0, 0, 1}, {0.5f, 7.76f, 0.5f}, true},
    {{30, 5.93f, -6.72f}, {-55, 0, 0, 1}, {0.5f, 7.76f, 0.5f}, true},
    {{55, -6.1f, -5}, {22.5f, 1, 0, 0}, {0.5f, 4.83f, 0.5f}, true},
    {{65, -6.1f, -5}, {-22.5f, 1, 0, 0}, {0.5f, 4.83f, 0.5f}, true},
    {{75, -6.1f, -6.5f}, {0, 0, 0, 0}, {0.5f, 4.9f, 0.5f}, true},
    {{85.09f, -6.10723f, -5}, {22.5f, 1, 0, 0}, {0.5f, 4.83f, 0.5f}, true},
    {{85.09f, -6.10723f, -5}, {-22.5f, 1, 0, 0}, {0.5f, 4.83f, 0.5f}, true},
    {{116, 0, -6.6f}, {0, 0, 0, 0}, {0.5f, 11, 0.5f}, true},
};

// One wall in each lane at three places along the third slab.
const glm::vec3 kClickWallHalf{0.1f, 3.0f, 5.0f};
// The walls come in pairs at the same x with z at +5.517 and -5.517. With a half depth of 5, each
// wall covers z from 0.517 to 10.517, or the mirror of that range, leaving a gap of about 1 unit
// at the centre.
const glm::vec3 kClickWalls[] = {
    {-82.926f, -4.1283f, 5.517f},   {-82.926f, -4.1283f, -5.517f}, {-17.3346f, -4.1283f, -5.517f},
    {-17.3346f, -4.1283f, 5.517f},  {48.4982f, -4.1283f, -5.517f}, {48.4982f, -4.1283f, 5.517f},
};

// T times R turns the box about its own centre and then moves it to position; callers pass the
// same position and quaternion to phys::Pose for the actor.
glm::mat4 poseMatrix(const glm::vec3& position, const glm::quat& rotation)
{
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
}

} // namespace

void SceneCreator2::createScene()
{
    fallLimit = -10.0f;
    goalX = 127.0f;
    fillTextureCache(kTextures);
    fillMeshCache(kMeshes);
    createBall({textures["playerTxt"], meshes["playerModel"], translation({-200.0f, 1.5f, 0.0f}),
                {-200.0f, 4.0f, 0.0f}});

    for (const SlabRow& row : kSlabs) {
        // A turnZ of 0 gives the identity quaternion, so the flat slabs go through the same code
        // as the tilted one.
        const glm::quat q = turn(row.turnZ, {0.0f, 0.0f, 1.0f});
        auto* slab = new Object3D(Mesh::createBox(row.half.x, row.half.y, row.half.z),
                                  poseMatrix(row.position, q), objectShader, colourMaterial(kGround, row.uv));
        addKinematicBox(slab, phys::Pose(row.position, q), row.half, "Ground");
    }

    const Material obstacleMat = colourMaterial(kRed);
    for (const ZUpEntry& entry : kObstacles) {
        // The mesh size, the model and the actor all take the converted values; active is the only
        // field read straight from the entry.
        const WorldBox box = toWorld(entry);
        const glm::vec3& h = box.halfExtents;
        auto* obstacle = new Obstacle(Mesh::createBox(h.x, h.y, h.z), poseMatrix(box.position, box.rotation),
                                      objectShader, obstacleMat);
        // Every row in kObstacles sets active to true.
        obstacle->active = entry.active;
        addKinematicBox(obstacle, phys::Pose(box.position, box.rotation), h, "Obstacle");
    }

    for (const glm::vec3& position : kClickWalls) {
        auto* wall = new ClickObstacle(Mesh::createBox(kClickWallHalf.x, kClickWallHalf.y, kClickWallHalf.z),
                                       translation(position), objectShader, obstacleMat);
        // Click walls have no turn, so the plain translation serves as both their model and their
        // actor pose.
        addKinematicBox(wall, phys::Pose(position), kClickWallHalf, "Obstacle");
    }
}

void SceneCreator2::recreateScene()
{
    // The caches are builder members that clear cannot reach, so createScene reloads nothing and
    // only rebuilds the pieces.
    scene->clear();
    createScene();
}

void SceneCreator2::attachCamera(Camera* /*camera*/) {}

// The level adds no per-frame logic of its own.
void SceneCreator2::update() { scene->update(); }
