/*
 * Builds level 3: six separate slabs, five ramps that share the Ground tag, and five arrows beside
 * the course. createScene fills the caches, sets the fall limit to -20, moves the goal to x 380
 * and sets its own bloom threshold, then adds the ball, slabs, ramps and arrows in that order. All
 * ramps share one cooked triangle geometry and all arrows share another. recreateScene clears the
 * scene and rebuilds from the full caches, and update only forwards to the scene.
 */
#include "game/levels/SceneCreator3.h"

#include "game/AcceleratorObstacle.h"
#include "game/Object3D.h"
#include "game/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// The "test" model is loaded with the others although no piece uses it.
const SceneCreator::CacheEntry kMeshes[] = {
    {"test", "assets/objects/test.obj"},
    {"ramp", "assets/objects/ramp.obj"},
    {"arrow", "assets/objects/arrow.obj"},
};
const SceneCreator::CacheEntry kTextures[] = {{"testTexture", "ball_texture.dds"}};

const glm::vec3 kGround{0.8f, 1.0f, 0.6f};
const glm::vec3 kGreen{0.2f, 1.0f, 0.2f};
const glm::vec3 kRampGrey{0.2f, 0.2f, 0.2f};
const glm::vec2 kUv{7.5f, 1.25f};

struct SlabRow {
    glm::vec3 half;
    glm::vec3 drawn;
    glm::vec3 actor;
    glm::vec3 colour;
};
const SlabRow kSlabs[] = {
    {{27, 1, 5}, {-176.5f, 0, 0}, {-176.5f, 0, 0}, kGround},
    {{25, 1, 5}, {-59, 0, 22.3334f}, {-57, 0, 22.3334f}, kGround},
    {{25, 1, 5}, {32.3538f, 7.62248f, -18.3228f}, {32.3538f, 7.62248f, -18.3228f}, kGround},
    {{25, 1, 5}, {170, -11.9156f, 16.1436f}, {170, -11.9156f, 16.1436f}, kGround},
    {{25, 1, 5}, {251.48f, 1.15604f, 42.1161f}, {251.48f, 1.15604f, 42.1161f}, kGround},
    {{25, 1, 5}, {374.539f, -2.42033f, 19.9607f}, {374.539f, -2.42033f, 19.9607f}, kGreen},
};

// One ramp near the far end of each of the first five slabs.
const glm::vec3 kRamps[] = {
    {-155, 0.873526f, 2.00983f},    {-42.6023f, 0.873526f, 24.3433f}, {50.1283f, 8.49601f, -16.3423f},
    {187.45f, -11.042f, 18.1241f},  {269.263f, 2.02958f, 44.0966f},
};

// Arrows beside the course, each turned about +x.
struct ArrowRow {
    glm::vec3 position;
    float turnX;
};
const ArrowRow kArrows[] = {
    {{-153.219f, 0, 11.2002f}, 13.0f}, {{-41.1441f, 0, 11.2f}, -33.0f}, {{50, 13, -10}, 120.0f},
    {{186.82f, -4.76f, 26.965f}, 7.0f}, {{288.2f, -4.76f, 26.965f}, -4.0f},
};

} // namespace

void SceneCreator3::createScene()
{
    fillMeshCache(kMeshes);
    fillTextureCache(kTextures);
    fallLimit = -20.0f;
    goalX = 380.0f;
    // Swaps the first two components of the base default {10, -8, -8}.
    threshold = glm::vec3(-8.0f, 10.0f, -8.0f);
    // The ball's mesh is a sphere made here rather than a cached model, so only its texture comes
    // from the cache.
    createBall({textures["testTexture"], Mesh::createSphere(0.3f, 32, 32), translation({-200.0f, 1.5f, 0.0f}),
                {-200.0f, 4.0f, 0.0f}});

    for (const SlabRow& row : kSlabs) {
        auto* slab = new Object3D(Mesh::createBox(row.half.x, row.half.y, row.half.z), translation(row.drawn),
                                  objectShader, colourMaterial(row.colour, kUv));
        addKinematicBox(slab, phys::Pose(row.actor), row.half, "Ground");
    }

    // The five ramps share one cooked geometry, made right after the first ramp.
    const Material rampMat = colourMaterial(kRampGrey);
    phys::TriangleMeshGeometry* rampGeometry = nullptr;
    for (const glm::vec3& position : kRamps) {
        auto* ramp = new AcceleratorObstacle(meshes["ramp"], translation(position), objectShader, rampMat);
        if (!rampGeometry)
            rampGeometry = scene->cookTriangleMesh(meshes["ramp"]);
        // The ramps carry the same Ground tag as the slabs, not Obstacle.
        addStaticMesh(ramp, phys::Pose(position), rampGeometry, "Ground");
    }

    // The arrows' actors carry no tag: the ball bumps into them and nothing else.
    phys::TriangleMeshGeometry* arrowGeometry = scene->cookTriangleMesh(meshes["arrow"]);
    for (const ArrowRow& row : kArrows) {
        const glm::quat q = turn(row.turnX, {1.0f, 0.0f, 0.0f});
        // Each arrow gets its own copy of this material, with the slabs' uv scaling kUv applied.
        Material arrowMat(glm::vec3(1.0f, 0.3f, 0.0f), glm::vec3(0.8f), 2.0f);
        arrowMat.uvScaling = kUv;
        // The model is T times R, built from the same position and quaternion as the actor pose;
        // for example, the third arrow at (50, 13, -10) is turned 120 degrees about +x.
        auto* arrow = new Object3D(meshes["arrow"], translation(row.position) * glm::mat4_cast(q), objectShader,
                                   arrowMat);
        addStaticMesh(arrow, phys::Pose(row.position, q), arrowGeometry, nullptr);
    }
}

void SceneCreator3::recreateScene()
{
    // clear does not touch the builder's caches, so the rebuild loads no file.
    scene->clear();
    createScene();
}

void SceneCreator3::attachCamera(Camera* /*camera*/) {}

// The level adds no per-frame logic of its own.
void SceneCreator3::update() { scene->update(); }
