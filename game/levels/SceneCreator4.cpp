/*
 * Builds level 4 from one mixed table in which each row's kind picks the piece class and its tag.
 * createScene sets the fall limit and goal, fills the caches and adds the ball first. It then
 * loops once over kPieces: each row gets its own box mesh sized by meshHalf and a kinematic box
 * actor sized by actorHalf at the row's actor point. recreateScene clears the scene and rebuilds
 * from the full caches, and update only forwards to the scene.
 */
#include "game/levels/SceneCreator4.h"

#include "game/AnimatedObstacle.h"
#include "game/Object3D.h"
#include "game/Scene.h"
#include "game/SwipeObstacle.h"

namespace {

const SceneCreator::CacheEntry kTextures[] = {{"playerTxt", "ball_texture.dds"}};
const SceneCreator::CacheEntry kMeshes[] = {{"arrowMesh", "assets/objects/arrow.obj"}};

// Slab makes a plain Object3D tagged Ground; Swipe and Block make moving obstacles tagged
// Obstacle.
enum class Kind { Slab, Swipe, Block };

// One piece of the course. Slabs and gates are drawn with the identity model,
// the moving blocks with the translation to kBlockModel; every piece shows up
// at its actor at the first draw.
struct PieceRow {
    Kind kind;
    glm::vec3 meshHalf;
    glm::vec3 actorHalf;
    glm::vec3 actor;
    glm::vec3 start;
    glm::vec3 end;
    float duration;
    float startOffset;
};

const glm::vec3 kBlockModel{38.0f, 3.5f, -10.5f};
const glm::vec3 kSmall{4, 0.2f, 2};
const glm::vec3 kWide{8.5f, 0.2f, 2.8f};
const glm::vec3 kCube{1, 1, 1};
const glm::vec3 kBlockSpawn{-172.104f, -8.94549f, -1.75793f};
// kGateSpawn equals the sixth slab's actor point, so every gate's actor is created there.
const glm::vec3 kGateSpawn{-189.503f, 2.29014f, -4.26631f};
// Fills the path columns of slab rows; the Slab case never reads start, end, duration or
// startOffset.
const glm::vec3 kNone{0, 0, 0};

const PieceRow kPieces[] = {
    {Kind::Slab, kSmall, kSmall, {-243.291f, 0, 0}, kNone, kNone, 0, 0},
    {Kind::Slab, kSmall, kSmall, {-233.403f, 0.7083f, -4.06188f}, kNone, kNone, 0, 0},
    {Kind::Slab, kSmall, kSmall, {-223.021f, 1.39564f, 0.070442f}, kNone, kNone, 0, 0},
    {Kind::Slab, kSmall, kSmall, {-212.134f, 2.09658f, 3.14295f}, kNone, kNone, 0, 0},
    {Kind::Slab, kSmall, kSmall, {-199.828f, 2.77607f, 0}, kNone, kNone, 0, 0},
    {Kind::Slab, kSmall, kSmall, {-189.503f, 2.29014f, -4.26631f}, kNone, kNone, 0, 0},
    {Kind::Slab, {8.5f, 0.2f, 6}, {8.5f, 0.2f, 6}, {-166.186f, 0.53f, -4.08414f}, kNone, kNone, 0, 0},
    {Kind::Slab, kSmall, kSmall, {-179.549f, 1.53497f, -4.4607f}, kNone, kNone, 0, 0},
    {Kind::Swipe, {0.764077f, 0.85f, 2}, {0.764077f, 0.85f, 2}, kGateSpawn, {-184.729f, 3.29182f, -4.28635f},
     {-184.729f, 6.63388f, -4.28635f}, 1.0f, 0},
    {Kind::Block, kCube, kCube, kBlockSpawn, {-172.104f, 1.75793f, -8.94549f}, {-166.051f, 1.75793f, 0.662403f},
     3.0f, 0.15f},
    {Kind::Block, kCube, kCube, kBlockSpawn, {-162.489f, 1.75793f, 0.662403f}, {-162.489f, 1.75793f, -8.80857f},
     3.0f, 0.15f},
    {Kind::Block, kCube, kCube, kBlockSpawn, {-136.769f, -2.9f, -2.6f}, {-136.769f, 7, -2.6f}, 2.0f, 0},
    {Kind::Block, kCube, kCube, kBlockSpawn, {-136.769f, -2.9f, -5.6f}, {-136.769f, 7, -5.6f}, 2.0f, 1},
    {Kind::Slab, kWide, kWide, {-147.278f, 0.892236f, -4.12299f}, kNone, kNone, 0, 0},
    {Kind::Slab, kWide, kWide, {-123.685f, 0.892236f, -4.12299f}, kNone, kNone, 0, 0},
    {Kind::Slab, {8.5f, 0.2f, 0.45f}, {8.5f, 0.2f, 0.45f}, {-105.027f, 0.892236f, -4.12299f}, kNone, kNone, 0, 0},
    {Kind::Slab, kWide, kWide, {-84.331f, 0.892236f, -4.12299f}, kNone, kNone, 0, 0},
    {Kind::Block, kCube, kCube, kBlockSpawn, {-91, 2.5f, -2.5f}, {-91, 2.5f, -6}, 1.0f, 1},
    {Kind::Block, kCube, kCube, kBlockSpawn, {-76.8f, 2.5f, -2.5f}, {-76.8f, 2.5f, -6}, 1.0f, 0},
    {Kind::Slab, {20, 0.2f, 2.8f}, {20, 0.2f, 2.8f}, {-50, 0.892236f, -4.12299f}, kNone, kNone, 0, 0},
    // The last three gates are drawn deeper than they collide.
    {Kind::Swipe, {1, 0.85f, 2.5f}, {1, 0.85f, 2}, kGateSpawn, {-62.1892f, 2, -4.06814f}, {-62.1892f, 7, -4.06814f},
     0.3f, 0},
    {Kind::Swipe, {1, 0.85f, 2.5f}, {1, 0.85f, 2}, kGateSpawn, {-52.1892f, 2, -4.06814f}, {-52.1892f, 2, -9}, 0.3f,
     0},
    {Kind::Swipe, {1, 0.85f, 2.5f}, {1, 0.85f, 2}, kGateSpawn, {-42.1892f, 2, -4.06814f}, {-42.1892f, 2, -1}, 0.3f,
     0},
    {Kind::Slab, {3, 0.2f, 2.8f}, {3, 0.2f, 2.8f}, {-24, 0.892236f, -4.12299f}, kNone, kNone, 0, 0},
};

} // namespace

void SceneCreator4::createScene()
{
    fallLimit = -10.0f;
    // -28 is one unit short of the last slab's lower x edge (centre -24 minus half 3 gives -27).
    goalX = -28.0f;
    fillTextureCache(kTextures);
    fillMeshCache(kMeshes);
    // The ball starts at x -246.291, over the first slab, which spans -247.291 to -239.291 (centre
    // -243.291, half 4).
    createBall({textures["playerTxt"], Mesh::createSphere(0.3f, 32, 32), glm::mat4(1.0f), {-246.291f, 1.5f, 0.0f}});

    // One material serves every slab and every gate, so the gates show the ground colour; only
    // blocks get a red material.
    const Material groundMaterial = colourMaterial({0.8f, 1.0f, 0.6f}, {7.5f, 1.25f});
    for (const PieceRow& row : kPieces) {
        // Each row gets its own box mesh sized by meshHalf, while actorHalf sizes the collider in
        // the call below.
        const auto mesh = Mesh::createBox(row.meshHalf.x, row.meshHalf.y, row.meshHalf.z);
        Object3D* piece = nullptr;
        // Obstacle is the default and is kept by Swipe and Block; only Slab switches it to Ground.
        const char* tag = "Obstacle";
        switch (row.kind) {
        case Kind::Slab:
            piece = new Object3D(mesh, glm::mat4(1.0f), objectShader, groundMaterial);
            tag = "Ground";
            break;
        case Kind::Swipe:
            // The gate passes its row's duration straight through: 1.0 for the first gate and 0.3
            // for the last three.
            piece = new SwipeObstacle(row.start, row.end, row.duration, meshes["arrowMesh"], mesh, glm::mat4(1.0f),
                                      objectShader, groundMaterial);
            break;
        case Kind::Block: {
            // Blocks use the row's duration (3.0, 2.0 or 1.0) and their own red material.
            auto* block = new AnimatedObstacle(row.start, row.end, row.duration, mesh, translation(kBlockModel),
                                               objectShader, colourMaterial({1.0f, 0.0f, 0.0f}));
            block->setMode(2);
            block->setStartOffset(row.startOffset);
            piece = block;
            break;
        }
        }
        // Each of the three Kind cases sets piece, so a non-null piece reaches this call for every
        // row.
        addKinematicBox(piece, phys::Pose(row.actor), row.actorHalf, tag);
    }
}

void SceneCreator4::recreateScene()
{
    scene->clear();
    createScene();
}

void SceneCreator4::attachCamera(Camera* /*camera*/) {}

void SceneCreator4::update() { scene->update(); }
