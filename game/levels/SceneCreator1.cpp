/*
 * Builds level 1 from constant tables, turning each row into one drawn piece plus a physics actor
 * in the scene. createScene sets the goal line, fills both caches and adds the ball first. It then
 * adds the slabs, gates, sliders and fixed blocks in that order, because the blocks use the
 * triangle geometry that the gate loop cooks. recreateScene clears the scene and runs createScene
 * again, which reuses the caches that are still full. update only forwards to the scene.
 */
#include "game/levels/SceneCreator1.h"

#include "game/AnimatedObstacle.h"
#include "game/Obstacle.h"
#include "game/Object3D.h"
#include "game/Scene.h"
#include "game/SwipeObstacle.h"

#include <vector>

namespace {

const SceneCreator::CacheEntry kTextures[] = {{"testText", "ball_texture.dds"}};
// Each key here is a name that createScene looks up with meshes[...]; a key missing from this list
// would make std::map's operator[] insert an empty pointer instead of failing.
const SceneCreator::CacheEntry kMeshes[] = {
    {"playerModel", "assets/objects/ball.obj"},
    {"obstacleMesh", "assets/objects/test.obj"},
    {"arrowMesh", "assets/objects/arrow.obj"},
};

const glm::vec3 kGround{0.8f, 1.0f, 0.6f};
const glm::vec3 kRed{1.0f, 0.0f, 0.0f};

// The mesh model comes from drawn and the actor pose comes from actor; the rows set the two
// separately, and the second and third rows give them different values.
struct SlabRow {
    glm::vec3 half;
    glm::vec3 drawn;
    glm::vec3 actor;
    glm::vec2 uv;
};
// uv is a quarter of each slab's half length (30 gives 7.5, 110 gives 27.5, 100 gives 25), so the
// texture repeats at the same rate along every slab.
const SlabRow kSlabs[] = {
    {{30, 1, 5}, {-170, 0, 0}, {-170, 0, 0}, {7.5f, 1.25f}},
    {{110, 1, 5}, {-30, 0, 0}, {-30, 1, 0}, {27.5f, 1.25f}},
    {{100, 1, 5}, {-30, 0, 0}, {182.5f, 1, 0}, {25, 1.25f}},
};

// The gates on the third slab; the first is drawn with the identity model.
struct GateRow {
    bool identityModel;
    glm::vec3 drawn;
    glm::vec3 actor;
    glm::vec3 start;
    glm::vec3 end;
};
const glm::vec3 kGateHalf{1.5f, 1.5f, 5.0f};
const GateRow kGates[] = {
    {true, {0, 0, 0}, {135, 2.5f, 0}, {135, 3.5f, 0}, {135, 6.5f, 0}},
    {false, {125, 3.5f, 0}, {135, 2.5f, 0}, {155, 3.5f, 0}, {155, 3.5f, 10}},
};

// Blocks sliding across the second slab, back and forth in 3 s each way.
struct SliderRow {
    glm::vec3 drawn;
    glm::vec3 actor;
    glm::vec3 start;
    glm::vec3 end;
    float startOffset;
};
// The last five rows step their startOffset by 0.15 (0, 0.15, 0.3, 0.45, 0.6), so the blocks from
// x 35 to 47 are out of phase with each other; the first two rows use 0 and 0.5.
const SliderRow kSliders[] = {
    {{-10, 3.5f, -10.5f}, {-10, 2.5f, -10.5f}, {-10, 3.5f, -10.5f}, {-10, 3.5f, 6.5f}, 0.0f},
    {{11, 3.5f, -10.5f}, {11, 2.5f, -10.5f}, {11, 3.5f, -10.5f}, {11, 3.5f, 6.5f}, 0.5f},
    {{35, 3.5f, -10.5f}, {35, 2.5f, -10.5f}, {35, 3.5f, -10.5f}, {35, 3.5f, 6.5f}, 0.0f},
    {{38, 3.5f, -10.5f}, {38, 2.5f, -10.5f}, {39, 3.5f, -10.5f}, {39, 3.5f, 6.5f}, 0.15f},
    {{41, 3.5f, -10.5f}, {41, 2.5f, -10.5f}, {41, 3.5f, -10.5f}, {41, 3.5f, 6.5f}, 0.3f},
    {{44, 3.5f, -10.5f}, {44, 2.5f, -10.5f}, {44, 3.5f, -10.5f}, {44, 3.5f, 6.5f}, 0.45f},
    {{47, 3.5f, -10.5f}, {47, 2.5f, -10.5f}, {47, 3.5f, -10.5f}, {47, 3.5f, 6.5f}, 0.6f},
};
const glm::vec3 kSliderHalf{1.5f, 1.5f, 1.5f};

// The fixed blocks, all sharing one cooked geometry.
const glm::vec3 kObstacleInfo[] = {
    {-175, 2.5f, 3.5f}, {-158, 2.5f, -3.5f}, {-107, 3.5f, 3.5f}, {-107, 3.5f, -3.5f},
    {-80, 3.5f, 0},     {-52, 3.5f, 3.5f},   {-52, 3.5f, -3.5f},
};

} // namespace

void SceneCreator1::createScene()
{
    goalX = 170.0f;
    fillTextureCache(kTextures);
    fillMeshCache(kMeshes);
    // The ball must go in first so that findPlayer, which returns the first Player child, finds
    // it. It starts at x -200, the near edge of the first slab, which spans -200 to -140 (centre
    // -170, half 30).
    createBall({textures["testText"], meshes["playerModel"], translation({-200.0f, 1.5f, 0.0f}),
                {-200.0f, 5.0f, 0.0f}});

    std::vector<Object3D*> slabs;
    for (const SlabRow& row : kSlabs)
        slabs.push_back(new Object3D(Mesh::createBox(row.half.x, row.half.y, row.half.z),
                                     translation(row.drawn), objectShader, colourMaterial(kGround, row.uv)));
    // The actors are added in a second pass, and index i ties each slab back to its row of kSlabs,
    // so slabs must stay in table order.
    for (std::size_t i = 0; i < slabs.size(); ++i)
        addKinematicBox(slabs[i], phys::Pose(kSlabs[i].actor), kSlabs[i].half, "Ground");

    const Material obstacleMat = colourMaterial(kRed);
    phys::TriangleMeshGeometry* obstacleGeometry = nullptr;
    for (const GateRow& row : kGates) {
        auto* gate = new SwipeObstacle(row.start, row.end, 1.0f, meshes["arrowMesh"],
                                       Mesh::createBox(kGateHalf.x, kGateHalf.y, kGateHalf.z),
                                       row.identityModel ? glm::mat4(1.0f) : translation(row.drawn), objectShader,
                                       colourMaterial(kRed));
        // The fixed blocks' geometry is cooked once, right after the first gate.
        if (!obstacleGeometry)
            obstacleGeometry = scene->cookTriangleMesh(meshes["obstacleMesh"]);
        // Both gate rows put their actor at the same point (135, 2.5, 0); only the SwipeObstacle
        // path differs between them.
        addKinematicBox(gate, phys::Pose(row.actor), kGateHalf, "Obstacle");
    }

    for (const SliderRow& row : kSliders) {
        auto* slider = new AnimatedObstacle(row.start, row.end, 3.0f, meshes["obstacleMesh"],
                                            translation(row.drawn), objectShader, colourMaterial(kRed));
        slider->setMode(2);
        slider->setStartOffset(row.startOffset);
        // In every slider row the actor sits one unit below the drawn height (2.5 against 3.5).
        addKinematicBox(slider, phys::Pose(row.actor), kSliderHalf, "Obstacle");
    }

    // Every block shares obstacleMat, the cooked geometry and the fixed draw offset (1.5, 1.5, 0);
    // only the actor pose takes the row position. This loop needs kGates to hold at least one row,
    // because obstacleGeometry is cooked there.
    for (const glm::vec3& position : kObstacleInfo) {
        auto* block = new Obstacle(meshes["obstacleMesh"], translation({1.5f, 1.5f, 0.0f}), objectShader,
                                   obstacleMat);
        addStaticMesh(block, phys::Pose(position), obstacleGeometry, "Obstacle");
    }
}

void SceneCreator1::recreateScene()
{
    // The caches belong to the builder, not the scene, so the fill calls in createScene return at
    // once and the rebuild reads no file.
    scene->clear();
    createScene();
}

void SceneCreator1::attachCamera(Camera* /*camera*/) {}

// The level adds nothing of its own per frame.
void SceneCreator1::update() { scene->update(); }
