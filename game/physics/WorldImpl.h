#pragma once

// Internals of the physics layer, shared by its sources only.

#include "game/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <memory>
#include <string>
#include <vector>

namespace phys {

// A cooked mesh: the world owns the vertex and index copies that Bullet's
// mesh interface points into. Members are destroyed in reverse order, so the
// shape goes first, then the mesh interface, the edge map and the arrays.
class TriangleMeshGeometry {
public:
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape; // null when no usable triangle was given

    int users = 0;          // static actors built on it
    bool released = false; // given back by its owner; freed with its last user
};

struct Actor::Impl {
    World::Impl* world = nullptr;
    Kind kind = Kind::Dynamic;
    std::unique_ptr<btCollisionShape> ownShape; // dynamic actors and shapeless statics
    std::unique_ptr<btRigidBody> body;
    TriangleMeshGeometry* mesh = nullptr;

    std::string name;
    void* userData = nullptr;

    float mass = 0.0f;
    btVector3 inertia{0, 0, 0}; // diagonal, from the shape at density 10
    bool kinematic = false;
    bool hasTarget = false;
    btTransform target = btTransform::getIdentity();
    btVector3 pendingImpulse{0, 0, 0};
    btQuaternion orientationBeforeStep = btQuaternion::getIdentity();

    std::size_t index = 0;  // position in the world's actor list
    bool released = false; // released inside a contact report, freed after it
};

struct World::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Actor*> actors;
    std::vector<TriangleMeshGeometry*> meshes;
    ContactCallback contactCallback;

    // Contact reports of the last step, copied out of Bullet before any game
    // code runs, so that the handlers may change the world freely.
    struct Report {
        Actor* first = nullptr;
        Actor* second = nullptr;
        ContactPair pair;
    };
    std::vector<Report> reports;
    std::size_t reportCount = 0;
    bool reporting = false;
    // Seconds simulated by every step so far.
    double simulatedTime = 0.0;
    std::vector<Actor*> releasedWhileReporting;

    Actor* adopt(std::unique_ptr<Actor::Impl> impl);
    void addBody(Actor::Impl& a);
    void removeBody(Actor::Impl& a);
    void release(Actor* actor);
    void destroy(Actor* actor);
    void dropMeshUser(TriangleMeshGeometry* mesh);
    void freeMesh(TriangleMeshGeometry* mesh);

    // The box or ball whose inside holds the point, if any.
    Actor* solidAround(const btVector3& point) const;

    void beforeStep(float dt);
    void afterStep(float dt);
    void collectReports();
    void deliverReports();
};

inline Actor* actorOf(const btCollisionObject* object)
{
    return object ? static_cast<Actor*>(object->getUserPointer()) : nullptr;
}

// Fills the map with Bullet's inner-edge information for the triangles of a
// mesh interface built over these vertices and indices (one part), as
// btGenerateInternalEdgeInfo does, but looking for neighbours through shared
// edges, in time that grows with the number of triangles only.
void generateInternalEdgeInfo(btStridingMeshInterface& mesh, const std::vector<btScalar>& vertices,
                              const std::vector<int>& indices, btTriangleInfoMap& info);

// Moves sphere contacts on triangle meshes so that a ball rolls over the
// edges between triangles as over one flat surface.
bool adjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                       const btCollisionObjectWrapper* wrap1, int part1, int index1);

} // namespace phys
