#pragma once

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "game/physics/PhysicsWorld.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class Object3D;
class Player;
class Scene;
class Shader;

// The base of the level builders. A builder fills the scene with one course,
// keeps the level's death height, goal line and bloom threshold, and caches
// the files its course loads so that a restart reads none of them again.
class SceneCreator {
public:
    SceneCreator(Shader* objectShader, Shader* particleShader, Camera camera, Scene* scene);
    // Clears the course, then releases the mesh cache and the texture cache.
    virtual ~SceneCreator();
    // Leaves the course to the scene: deleting the builder then releases only
    // the caches (the scene deletes the course when it goes itself).
    void leaveCourse() { scene = nullptr; }
    SceneCreator(const SceneCreator&) = delete;
    SceneCreator& operator=(const SceneCreator&) = delete;

    virtual void createScene() {}
    virtual void recreateScene() {}
    virtual void attachCamera(Camera* /*camera*/) {}
    virtual void update() {}

    // The first child of the scene that is a Player; null when there is none.
    [[nodiscard]] Player* findPlayer() const;
    [[nodiscard]] float getFallLimit() const { return fallLimit; }
    [[nodiscard]] float getGoalX() const { return goalX; }
    [[nodiscard]] glm::vec3 getThreshold() const { return threshold; }
    [[nodiscard]] Scene* getScene() const { return scene; }

    [[nodiscard]] const std::map<std::string, std::shared_ptr<Texture>>& getTextureCache() const
    {
        return textures;
    }
    [[nodiscard]] const std::map<std::string, std::shared_ptr<Mesh>>& getMeshCache() const { return meshes; }

    // One cache entry: its name and the file it is made from.
    struct CacheEntry {
        const char* name;
        const char* file;
    };

    // One obstacle of a list written with z as the up axis.
    struct ZUpEntry {
        glm::vec3 position;
        glm::vec4 rotation; // angle in degrees, then the axis
        glm::vec3 size;     // half extents
        bool active;
    };
    // The same obstacle in world terms (y up).
    struct WorldBox {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 halfExtents;
    };
    [[nodiscard]] static WorldBox toWorld(const ZUpEntry& entry);
    // The turn of `degrees` about `axis` normalised; a zero axis gives no turn.
    [[nodiscard]] static glm::quat turn(float degrees, glm::vec3 axis);

protected:
    // What makes the ball of a level.
    struct BallSetup {
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Mesh> mesh;
        glm::mat4 model;
        glm::vec3 start;
        glm::vec2 uvScaling{1.0f, 1.0f};
    };

    // Fills the texture cache from its list, but only while it is empty.
    template <std::size_t N>
    void fillTextureCache(const CacheEntry (&entries)[N])
    {
        if (!textures.empty())
            return;
        for (const CacheEntry& e : entries)
            textures[e.name] = std::make_shared<Texture>(e.file);
    }
    // Fills the mesh cache from its list, but only while it is empty.
    template <std::size_t N>
    void fillMeshCache(const CacheEntry (&entries)[N])
    {
        if (!meshes.empty())
            return;
        for (const CacheEntry& e : entries)
            meshes[e.name] = Mesh::loadObj(e.file);
    }

    // The ball with its actor and its two particle systems (death first,
    // landing second), added to the scene as its first child.
    Player* createBall(const BallSetup& setup);

    // Gives a piece a kinematic box actor with the tag and adds it to the scene.
    phys::Actor* addKinematicBox(Object3D* piece, const phys::Pose& pose, glm::vec3 halfExtents,
                                 const char* tag);
    // Gives a piece a static actor with a cooked triangle mesh and adds it to
    // the scene; a null tag leaves the actor unnamed.
    phys::Actor* addStaticMesh(Object3D* piece, const phys::Pose& pose, phys::TriangleMeshGeometry* geometry,
                               const char* tag);

    // The common materials of the courses.
    [[nodiscard]] static Material colourMaterial(glm::vec3 colour, glm::vec2 uvScaling = glm::vec2(1.0f));
    [[nodiscard]] static glm::mat4 translation(glm::vec3 position);

    Scene* scene;
    Shader* objectShader;
    Shader* particleShader;
    float fallLimit = -1.0f;
    float goalX = 200.0f;
    glm::vec3 threshold{10.0f, -8.0f, -8.0f};
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
};
