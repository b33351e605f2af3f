#include "game/Scene.h"

#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "game/Object3D.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <typeinfo>

namespace {

// The class name as written in the source ("Player", not "6Player").
std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return result;
}

Object3D* objectOf(phys::Actor* actor)
{
    return actor ? static_cast<Object3D*>(actor->getUserData()) : nullptr;
}

} // namespace

void SimCallbacks::onContact(phys::Actor* first, phys::Actor* second, const phys::ContactPair& pair)
{
    Object3D* a = objectOf(first);
    Object3D* b = objectOf(second);
    if (a)
        a->onContact(b, pair, true);
    if (b)
        b->onContact(a, pair, false);
}

Scene::Scene() = default;

Scene::~Scene()
{
    // Nothing may keep pointing into the world once it is gone.
    while (!children.empty()) {
        if (auto* object = dynamic_cast<Object3D*>(children.back()))
            delete object;
        children.pop_back();
    }
    releaseCookedMeshes();
    world.reset();
}

void Scene::initPhysics()
{
    world = std::make_unique<phys::World>();
    world->setContactCallback([this](phys::Actor* first, phys::Actor* second, const phys::ContactPair& pair) {
        simCallbacks.onContact(first, second, pair);
    });
}

void Scene::update()
{
    // The whole steps that the frame's real time (with what earlier frames
    // left over) holds, each followed by the game objects' step.
    while (Time::takeStep()) {
        const float step = Time::getFixedDeltaTime();
        // While time stands still (the free camera) the steps pass with
        // nothing moving.
        if (!world || !(step > 0.0f))
            continue;
        world->step(step);
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i])
                children[i]->fixedUpdate(step);
    }
    // A push asked for just before time stood still must not wait and land
    // once time runs again.
    if (world && !(Time::getFixedDeltaTime() > 0.0f))
        world->discardPendingImpulses();

    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i])
            children[i]->update();
}

void Scene::render()
{
    if (!activeCamera) {
        std::cout << "Active camera for scene not set" << std::endl;
        return;
    }
    const glm::mat4 cameraMatrix = activeCamera->transform.getMatrix();
    Shader::setUniformToAll("viewPos", glm::vec3(cameraMatrix[3]));
    const glm::mat4 view = activeCamera->getTransformIsView() ? cameraMatrix : glm::inverse(cameraMatrix);
    Shader::setUniformToAll("viewProj", activeCamera->getProjection() * view);

    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i])
            children[i]->draw(glm::mat4(1.0f));
}

phys::Actor* Scene::createDynamicActor(const phys::Pose& pose, const phys::Geometry& geometry,
                                       const glm::vec3& velocity)
{
    return world->createDynamic(pose, geometry, velocity);
}

phys::Actor* Scene::createStaticMeshActor(const phys::Pose& pose, phys::TriangleMeshGeometry* geometry)
{
    return world->createStaticMesh(pose, geometry);
}

phys::TriangleMeshGeometry* Scene::cookTriangleMesh(std::shared_ptr<Mesh> mesh)
{
    static const std::vector<glm::vec3> noPositions;
    static const std::vector<std::uint32_t> noIndices;
    phys::TriangleMeshGeometry* geometry = world->cookTriangleMesh(
        mesh ? mesh->positions : noPositions, mesh ? mesh->indices : noIndices, mesh ? mesh->source : std::string());
    cookedMeshes.push_back(geometry);
    return geometry;
}

void Scene::clear()
{
    while (!children.empty()) {
        Object* last = children.back();
        if (last) {
            std::cout << readableTypeName(typeid(*last)) << std::endl;
            if (auto* object = dynamic_cast<Object3D*>(last))
                delete object;
        }
        children.pop_back();
    }
    // The actors that used the geometry went with their objects.
    releaseCookedMeshes();
}

void Scene::releaseCookedMeshes()
{
    if (world)
        for (phys::TriangleMeshGeometry* geometry : cookedMeshes)
            world->releaseTriangleMesh(geometry);
    cookedMeshes.clear();
}
