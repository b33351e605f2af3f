/*
 * Builds level 5 from one mixed table. Each row's kind picks the class, and each row carries its
 * own tag and its own choice of red or ground colour. createScene sets the fall limit and goal,
 * fills the caches and adds the ball first. It then walks kPieces: the ramp row gets a static
 * triangle-mesh actor, and every other row gets a box mesh and a kinematic box actor of the same
 * half size. recreateScene clears the scene and rebuilds from the full caches, and update only
 * forwards to the scene.
 */
#include "game/levels/SceneCreator5.h"

#include "game/AcceleratorObstacle.h"
#include "game/AnimatedObstacle.h"
#include "game/ClickObstacle.h"
#include "game/Obstacle.h"
#include "game/Object3D.h"
#include "game/Scene.h"

namespace {

const SceneCreator::CacheEntry kTextures[] = {{"playerTxt", "ball_texture.dds"}};
const SceneCreator::CacheEntry kMeshes[] = {
    {"playerModel", "assets/objects/ball.obj"},
    {"ramp", "assets/objects/ramp.obj"},
};

enum class Kind { Slab, Click, Ramp, Bar, Mover };

// One piece of the course. Box pieces are drawn with the identity model and
// show up at their actors at the first draw; movers are never clickable.
struct PieceRow {
    Kind kind;
    glm::vec3 half;
    glm::vec3 actor;
    bool red;
    // The tag is kept per row because movers differ: the two platform movers are Ground and the
    // two cube movers are Obstacle.
    const char* tag;
    glm::vec3 start;
    glm::vec3 end;
    float duration;
    float startOffset;
};

const glm::vec3 kNone{0, 0, 0};
const glm::vec3 kStep{2.2f, 0.3f, 5.5f};
const glm::vec3 kPlatform{3.86644f, 0.3f, 2.42761f};
const glm::vec3 kCube{1, 1, 1};
// The ramp is drawn here, 0.5 above its actor point in y (11.0322 against 10.5322).
const glm::vec3 kRampModel{-43.1158f, 11.0322f, 1.5f};

const PieceRow kPieces[] = {
    {Kind::Slab, {2.77347f, 0.2f, 2.77347f}, {-73.65f, 13.8993f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, {2.77347f, 0.2f, 2.77347f}, {-64.1391f, 13.8993f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Click, {1.68561f, 0.2f, 3.04776f}, {-58.1391f, 13.8993f, 0}, false, "Obstacle", kNone, kNone, 0, 0},
    {Kind::Slab, {0.337122f, 1.26f, 3.04776f}, {-55.1391f, 13.8993f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, {6.74245f, 0.2f, 3.65732f}, {-52.1391f, 10.8993f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Ramp, kNone, {-43.1158f, 10.5322f, 1.5f}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Click, {0.2f, 4, 7}, {-9.79041f, 25.7318f, 0.677149f}, false, "Obstacle", kNone, kNone, 0, 0},
    {Kind::Slab, {10.1137f, 0.3f, 5.48598f}, {18.4168f, 20.3895f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Mover, kPlatform, {25.8562f, 2.90111f, -3}, false, "Ground", {33.698f, 20.3895f, -3},
     {33.698f, 20.3895f, 3}, 4.0f, 0.4f},
    {Kind::Mover, kPlatform, {45.049f, 2.90111f, -3}, false, "Ground", {45.049f, 20.3895f, -3},
     {45.049f, 20.3895f, 3}, 2.0f, 0},
    {Kind::Slab, kStep, {55.6943f, 20.4f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, kStep, {60, 22, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, kStep, {67.5f, 23.5f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, kStep, {75, 25, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, kStep, {82.5f, 26.5f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, kStep, {90, 28, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Slab, kStep, {97.5f, 29.5f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Bar, {1, 0.3f, 5.5f}, {103.5f, 28.6f, 0}, true, "Obstacle", kNone, kNone, 0, 0},
    {Kind::Slab, {34, 0.3f, 5.5f}, {139, 26.8f, 0}, false, "Ground", kNone, kNone, 0, 0},
    {Kind::Mover, kCube, {45.049f, 2.90111f, -3}, true, "Obstacle", {113.626f, 28.1345f, 4.41872f},
     {124.316f, 28.1345f, -0.457345f}, 1.0f, 0},
    {Kind::Mover, kCube, {45.049f, 2.90111f, -3}, true, "Obstacle", {136.554f, 28.1345f, 4.42214f},
     {136.554f, 28.1345f, -4.48211f}, 1.0f, 0},
};

} // namespace

void SceneCreator5::createScene()
{
    fallLimit = -10.0f;
    // Just short of the end of the last long slab, which reaches x 139 + 34 = 173.
    goalX = 172.908f;
    fillTextureCache(kTextures);
    fillMeshCache(kMeshes);
    // The start x -76.0537 lies on the first slab, which spans about -76.423 to -70.877 (centre
    // -73.65, half 2.77347).
    createBall({textures["playerTxt"], meshes["playerModel"], glm::mat4(1.0f), {-76.0537f, 15.0713f, 0.0f}});

    // colourMaterial is called without a uv argument here, so the ground keeps the default uv
    // scaling of 1.
    const Material groundMaterial = colourMaterial({0.8f, 1.0f, 0.6f});
    const Material rampMat = colourMaterial({0.2f, 0.2f, 0.2f});
    const glm::mat4 identity(1.0f);
    for (const PieceRow& row : kPieces) {
        // A ramp builds no box, so its half column (kNone) is never read. It cooks its own
        // triangle geometry on each pass; the table holds one ramp row, so the cook runs once.
        if (row.kind == Kind::Ramp) {
            auto* ramp = new AcceleratorObstacle(meshes["ramp"], translation(kRampModel), objectShader, rampMat);
            addStaticMesh(ramp, phys::Pose(row.actor), scene->cookTriangleMesh(meshes["ramp"]), row.tag);
            continue;
        }
        const auto mesh = Mesh::createBox(row.half.x, row.half.y, row.half.z);
        // Only the Bar row and the two cube movers set red.
        const Material material = row.red ? colourMaterial({1.0f, 0.0f, 0.0f}) : groundMaterial;
        Object3D* piece = nullptr;
        // Slab rows fall to the default case; Ramp rows have already left the loop body through
        // continue.
        switch (row.kind) {
        case Kind::Click: piece = new ClickObstacle(mesh, identity, objectShader, material); break;
        case Kind::Bar: piece = new Obstacle(mesh, identity, objectShader, material); break;
        case Kind::Mover: {
            auto* mover = new AnimatedObstacle(row.start, row.end, row.duration, mesh, identity, objectShader,
                                               material);
            mover->setClickable(false);
            mover->setMode(2);
            mover->setStartOffset(row.startOffset);
            piece = mover;
            break;
        }
        default: piece = new Object3D(mesh, identity, objectShader, material); break;
        }
        // The collider uses the same half as the mesh, so the drawn box and the collision box
        // match in size.
        addKinematicBox(piece, phys::Pose(row.actor), row.half, row.tag);
    }
}

void SceneCreator5::recreateScene()
{
    scene->clear();
    createScene();
}

void SceneCreator5::attachCamera(Camera* /*camera*/) {}

void SceneCreator5::update() { scene->update(); }
