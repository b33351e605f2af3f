/*
 * Builds level content into a Scene. Each drawable Object3D is paired with a physics actor, which
 * is named with a tag, and the piece is then added to the scene. Helper methods turn Z-up level
 * data into the game's Y-up world. createBall makes the player sphere with its death and landing
 * particle systems as children. The destructor clears the scene before releasing the mesh and
 * texture caches.
 */
#include "game/levels/SceneCreator.h"

#include "game/DeathParticleSystem.h"
#include "game/LandingParticleSystem.h"
#include "game/Object3D.h"
#include "game/Player.h"
#include "game/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Material coefficients shared by the ball and by every flat-coloured material.
const glm::vec3 kCoeff{0.1f, 0.6f, 0.1f};

} // namespace

SceneCreator::SceneCreator(Shader* objectShader_, Shader* particleShader_, Camera /*camera*/, Scene* scene_)
    : scene(scene_), objectShader(objectShader_), particleShader(particleShader_)
{
}

SceneCreator::~SceneCreator()
{
    // A creator without a scene skips the clear but still empties its caches.
    if (scene)
        scene->clear();
    // The caches go after the course, meshes first, so their last shares
    // (and their log lines) end here.
    meshes.clear();
    textures.clear();
}

Player* SceneCreator::findPlayer() const
{
    // Only the scene's direct children are searched, and the first Player found is returned;
    // nullptr when there is none.
    for (std::size_t i = 0; i < scene->children.size(); ++i) {
        if (auto* player = dynamic_cast<Player*>(scene->children[i]))
            return player;
    }
    return nullptr;
}

glm::quat SceneCreator::turn(float degrees, glm::vec3 axis)
{
    // Normalising lets callers pass an axis of any length: 90 degrees about (0, 0, 2) gives unit
    // (0, 0, 1), half 0.785 rad and quaternion (0.707, 0, 0, 0.707).
    const float len = glm::length(axis);
    const glm::vec3 unit = len > 0.0f ? axis / len : glm::vec3(0.0f);
    const float half = glm::radians(degrees) * 0.5f;
    return glm::quat(std::cos(half), unit * std::sin(half));
}

SceneCreator::WorldBox SceneCreator::toWorld(const ZUpEntry& e)
{
    const glm::vec3& p = e.position;
    const glm::vec4& r = e.rotation;
    const glm::vec3& s = e.size;
    // Z-up to Y-up: position (1, 2, 3) becomes (1, 3, -2) and size (1, 2, 3) becomes (1, 3, 2).
    // The rotation takes r.x as an angle in degrees, negated, about the axis built from r.y, r.w
    // and r.z.
    return WorldBox{glm::vec3(p.x, p.z, -p.y), turn(-r.x, glm::vec3(r.y, r.w, r.z)), glm::vec3(s.x, s.z, s.y)};
}

Material SceneCreator::colourMaterial(glm::vec3 colour, glm::vec2 uvScaling)
{
    Material m(colour, kCoeff, 2.0f);
    m.uvScaling = uvScaling;
    return m;
}

glm::mat4 SceneCreator::translation(glm::vec3 position)
{
    return glm::translate(glm::mat4(1.0f), position);
}

Player* SceneCreator::createBall(const BallSetup& setup)
{
    Material material(setup.texture, kCoeff, 25.0f);
    material.uvScaling = setup.uvScaling;
    auto* ball = new Player(5.0f, 0.6f, setup.mesh, setup.model, objectShader, material);
    // A sphere of radius 0.3 at setup.start, whose mass is set to 15 once the actor exists.
    phys::Actor* actor = scene->createDynamicActor(phys::Pose(setup.start), phys::Geometry::sphere(0.3f),
                                                   glm::vec3(0.0f));
    ball->setActor(actor);
    actor->setName("Player");
    actor->setMass(15.0f);
    scene->addChild(ball);

    // Both particle systems start far off the course at x = -180 and are added as the ball's
    // children, not the scene's.
    const glm::mat4 burstModel = translation(glm::vec3(-180.0f, 3.0f, 0.0f));
    auto* death = new DeathParticleSystem(Mesh::createBox(1.0f, 1.0f, 1.0f), burstModel, particleShader,
                                          colourMaterial(glm::vec3(1.0f, 0.0f, 0.0f)));
    auto* landing = new LandingParticleSystem(Mesh::createBox(1.0f, 1.0f, 1.0f), burstModel, particleShader,
                                              colourMaterial(glm::vec3(1.0f, 0.0f, 0.0f)));
    ball->addChild(death);
    ball->addChild(landing);
    return ball;
}

phys::Actor* SceneCreator::addKinematicBox(Object3D* piece, const phys::Pose& pose, glm::vec3 halfExtents,
                                           const char* tag)
{
    phys::Actor* actor = scene->createDynamicActor(pose, phys::Geometry::box(halfExtents), glm::vec3(0.0f));
    piece->setActor(actor);
    actor->setName(tag);
    // The actor is created dynamic and only then switched to kinematic, so the box's movement is
    // set by the game, not by the simulation.
    actor->setKinematic(true);
    scene->addChild(piece);
    return actor;
}

phys::Actor* SceneCreator::addStaticMesh(Object3D* piece, const phys::Pose& pose,
                                         phys::TriangleMeshGeometry* geometry, const char* tag)
{
    phys::Actor* actor = scene->createStaticMeshActor(pose, geometry);
    piece->setActor(actor);
    // A null tag leaves the actor unnamed.
    if (tag)
        actor->setName(tag);
    scene->addChild(piece);
    return actor;
}
