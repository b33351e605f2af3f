#pragma once

// The game's own physics layer. The rigid-body world runs on Bullet, but no
// Bullet type appears in this header: the game objects see actors, contact
// pairs and raycast hits in glm terms only.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace phys {

class World;

// A position and an orientation, the pose of an actor.
struct Pose {
    glm::vec3 p{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z: identity

    Pose() = default;
    explicit Pose(const glm::vec3& position) : p(position) {}
    Pose(const glm::vec3& position, const glm::quat& rotation) : p(position), q(rotation) {}
};

// Shapes a dynamic actor can be made of.
struct Geometry {
    enum class Type { Sphere, Box };
    Type type = Type::Box;
    float radius = 0.0f;          // Sphere
    glm::vec3 halfExtents{0.0f};  // Box

    static Geometry sphere(float r) { Geometry g; g.type = Type::Sphere; g.radius = r; return g; }
    static Geometry box(const glm::vec3& h) { Geometry g; g.type = Type::Box; g.halfExtents = h; return g; }
};

// One contact point of a touching pair. The normal points the way the pair's
// first actor would have to move to separate from the second.
struct ContactPoint {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    float separation = 0.0f; // negative when penetrating
};

// All contact points of one touching pair in one step.
struct ContactPair {
    std::vector<ContactPoint> points;

    // Copies up to `capacity` points into `out` and returns how many it copied.
    std::size_t extractContacts(ContactPoint* out, std::size_t capacity) const;
};

// A cooked static triangle mesh. The world owns copies of the vertices and
// indices; several static actors may share one geometry.
class TriangleMeshGeometry;

class Actor {
public:
    enum class Kind { Dynamic, Static };

    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    Kind kind() const;

    // The game's tag ("Player", "Ground", "Obstacle", "Accelerator"); empty when unnamed.
    void setName(const std::string& name);
    const std::string& getName() const;

    void setUserData(void* data);
    void* getUserData() const;

    // World pose as a 4x4 matrix (rotation and translation, no scale).
    glm::mat4 getGlobalPose() const;
    Pose getPose() const;
    // Teleports the actor (static actors: the way to move them).
    void setGlobalPose(const Pose& pose);

    // Dynamic actors only; ignored on static ones.
    // Keeps the inertia the body was created with; a mass that is not positive is ignored.
    void setMass(float mass);
    float getMass() const;
    void setKinematic(bool kinematic);
    bool isKinematic() const;
    // Kinematic actors: the pose is reached in the next step, and the actor
    // moves there with the velocity that takes it (so it pushes what it hits).
    // A step without a new target leaves it standing. Ignored unless kinematic.
    void setKinematicTarget(const Pose& target);
    // The impulse lands at the start of the next step, so a later
    // setLinearVelocity in the same frame does not erase it. The velocity
    // setters and addImpulse are ignored on kinematic actors.
    void addImpulse(const glm::vec3& impulse);
    glm::vec3 getLinearVelocity() const;
    void setLinearVelocity(const glm::vec3& velocity);
    glm::vec3 getAngularVelocity() const;
    void setAngularVelocity(const glm::vec3& velocity);

    // Removes the actor from its world and frees it. The pointer is dangling afterwards.
    // Inside a contact callback the actor leaves the world at once and is freed
    // after the step's last report; later reports of that step that name it
    // are not delivered.
    void release();

    // The layer's own state of the actor; opaque outside the layer.
    struct Impl;

private:
    friend class World;
    explicit Actor(std::unique_ptr<Impl> impl);
    ~Actor();
    std::unique_ptr<Impl> impl_;
};

struct RaycastHit {
    Actor* actor = nullptr;
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Called once per touching pair after every step (touch found and touch
// persists alike), on the calling thread.
using ContactCallback = std::function<void(Actor* first, Actor* second, const ContactPair& pair)>;

class World {
public:
    World();   // gravity (0, -9.81, 0), one material: friction 0.5, restitution 0
    ~World();  // releases every actor, mesh and Bullet object
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void setContactCallback(ContactCallback callback);

    // A dynamic actor from density 10 with angular damping 0.5 and the given
    // linear velocity. Null (with a message) for a shape without positive size.
    [[nodiscard]] Actor* createDynamic(const Pose& pose, const Geometry& geometry, const glm::vec3& velocity);
    // A static actor with a shared triangle-mesh geometry (one-sided for raycasts).
    // With a null, empty or released geometry the actor exists but touches nothing.
    [[nodiscard]] Actor* createStaticMesh(const Pose& pose, TriangleMeshGeometry* geometry);

    // The most triangles one mesh can hold: Bullet's bounding-volume tree
    // keeps 21 bits of a triangle's number.
    static constexpr std::size_t kMaxMeshTriangles = std::size_t(1) << 21;

    // Copies the triangles and never returns null. Triangles with missing or
    // non-finite corners, without area, or listed before with the same
    // corners in the same turn are left out. A mesh with no triangle left, or
    // with more than kMaxMeshTriangles, touches nothing; a line on standard
    // error says so, naming the mesh by `name` where one is given. The caller
    // owns the result and gives it back with releaseTriangleMesh. Actors
    // still built on it keep it alive until they are released; ~World frees
    // whatever is left.
    [[nodiscard]] TriangleMeshGeometry* cookTriangleMesh(const std::vector<glm::vec3>& positions,
                                                         const std::vector<std::uint32_t>& indices,
                                                         const std::string& name = {});
    void releaseTriangleMesh(TriangleMeshGeometry* geometry);

    // Exactly one simulation step of dt seconds (none when dt <= 0 or when
    // called from a contact callback), then the contact reports of that step.
    void step(float dt);

    // Seconds of game time that the steps have simulated since the world began.
    [[nodiscard]] double simulatedTime() const;

    // Forgets the impulses that no step has applied yet.
    void discardPendingImpulses();

    // Nearest blocking hit along the ray within maxDistance; false on a miss.
    // Every actor blocks, with or without user data. Meshes are hit from their
    // front side only; a ray starting inside a box or ball hits it at distance 0.
    [[nodiscard]] bool raycast(const glm::vec3& origin, const glm::vec3& unitDirection, float maxDistance,
                 RaycastHit& hit) const;

    // Live object counts, for leak checks.
    std::size_t actorCount() const;
    std::size_t triangleMeshCount() const;
    // The triangles a cooked mesh kept; 0 for one that touches nothing.
    std::size_t keptTriangles(const TriangleMeshGeometry* geometry) const;

    // The layer's own state of the world; opaque outside the layer.
    struct Impl;

private:
    friend class Actor;
    std::unique_ptr<Impl> impl_;
};

} // namespace phys
