#pragma once

#include "engine/Object.h"
#include "game/physics/PhysicsWorld.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class Camera;
class Mesh;

// Hands the world's contact reports to the game objects of both actors.
class SimCallbacks {
public:
    // Called after every step for each touching pair: the first actor's object
    // hears it with isFirst true, then the second's with isFirst false.
    void onContact(phys::Actor* first, phys::Actor* second, const phys::ContactPair& pair);
};

// The root of the scene graph and the owner of the physics world. Its children
// are the game objects of the current course, which it owns.
class Scene : public Object {
public:
    Scene();
    // Deletes what is left of the course, then releases the world.
    ~Scene() override;

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates the physics world; once, before anything is built.
    void initPhysics();

    // Runs the world's fixed steps that the frame's time holds (each followed
    // by every child's fixedUpdate), then updates every child once.
    void update() override;
    // Sends the camera's uniforms and draws every child.
    void render();

    [[nodiscard]] Camera* getActiveCamera() const { return activeCamera; }
    void setActiveCamera(Camera* camera) { activeCamera = camera; }

    // A dynamic actor of density 10 with angular damping 0.5.
    phys::Actor* createDynamicActor(const phys::Pose& pose, const phys::Geometry& geometry,
                                    const glm::vec3& velocity);
    phys::Actor* createStaticMeshActor(const phys::Pose& pose, phys::TriangleMeshGeometry* geometry);
    // The scene keeps the geometry and releases it with the course; it may be
    // shared by several actors of the same build.
    phys::TriangleMeshGeometry* cookTriangleMesh(std::shared_ptr<Mesh> mesh);

    // Deletes the course from the last child to the first, printing each
    // child's class name, then the geometry cooked for it.
    void clear();

    // The world the picking ray is cast into; null before initPhysics.
    [[nodiscard]] phys::World* getWorld() const { return world.get(); }

private:
    Camera* activeCamera = nullptr;
    SimCallbacks simCallbacks;
    std::unique_ptr<phys::World> world;
    std::vector<phys::TriangleMeshGeometry*> cookedMeshes;

    void releaseCookedMeshes();
};
