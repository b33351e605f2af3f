#include "game/physics/Convert.h"
#include "game/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace phys {
namespace {

constexpr float kDensity = 10.0f;
constexpr float kFriction = 0.5f;
constexpr float kBoxMargin = 0.04f;

// Two touching shapes slide with the mean of their frictions, so that one
// friction of 0.5 on every shape gives an effective 0.5 (Bullet would
// otherwise multiply them).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

void preTick(btDynamicsWorld* world, btScalar dt)
{
    static_cast<World::Impl*>(world->getWorldUserInfo())->beforeStep(dt);
}

struct Body {
    std::unique_ptr<btCollisionShape> shape;
    float mass = 0.0f;
    btVector3 inertia{0, 0, 0};
};

bool validSize(float v) { return std::isfinite(v) && v > 0.0f; }

// The shape, mass and inertia of a solid of density 10.
bool makeBody(const Geometry& g, Body& out)
{
    if (g.type == Geometry::Type::Sphere) {
        if (!validSize(g.radius)) {
            return false;
        }
        const float r = g.radius;
        out.mass = kDensity * 4.0f / 3.0f * float(SIMD_PI) * r * r * r;
        const float i = 0.4f * out.mass * r * r;
        out.inertia = btVector3(i, i, i);
        out.shape = std::make_unique<btSphereShape>(r);
        return true;
    }
    const glm::vec3 h = g.halfExtents;
    if (!validSize(h.x) || !validSize(h.y) || !validSize(h.z)) {
        return false;
    }
    out.mass = kDensity * 8.0f * h.x * h.y * h.z;
    const float k = out.mass / 3.0f;
    out.inertia = btVector3(k * (h.y * h.y + h.z * h.z), k * (h.x * h.x + h.z * h.z),
                            k * (h.x * h.x + h.y * h.y));
    auto box = std::make_unique<btBoxShape>(toPx(h));
    // The margin lies inside the box; thin plates get a thinner one.
    box->setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
    out.shape = std::move(box);
    return true;
}

void setMaterial(btRigidBody& body)
{
    body.setFriction(kFriction);
    body.setRestitution(0.0f);
    body.setRollingFriction(0.0f);
    body.setSpinningFriction(0.0f);
    body.setDamping(0.0f, 0.0f);
}

} // namespace

World::Impl::Impl()
{
    // Gives a resting pair the reach of 0.04 that the contact reports rely on.
    gContactBreakingThreshold = 0.077f;
    gCalculateCombinedFrictionCallback = averageFriction;
    gContactAddedCallback = adjustMeshContact;

    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));

    // Penetration is corrected without adding real velocity: a landing ball
    // does not get kicked back up.
    btContactSolverInfo& si = world->getSolverInfo();
    si.m_splitImpulse = true;
    si.m_splitImpulsePenetrationThreshold = 0.0f;
    si.m_erp2 = 0.8f;

    world->setInternalTickCallback(preTick, this, true);
}

World::Impl::~Impl()
{
    while (!actors.empty()) {
        destroy(actors.back());
    }
    while (!meshes.empty()) {
        freeMesh(meshes.back());
    }
}

Actor* World::Impl::adopt(std::unique_ptr<Actor::Impl> impl)
{
    impl->world = this;
    impl->index = actors.size();
    Actor* actor = new Actor(std::move(impl));
    actor->impl_->body->setUserPointer(actor);
    actors.push_back(actor);
    addBody(*actor->impl_);
    return actor;
}

void World::Impl::addBody(Actor::Impl& a)
{
    btRigidBody* body = a.body.get();
    if (a.kind == Actor::Kind::Static) {
        // A static actor without triangles stays out of the world: it can be
        // named and released like any other but never touches anything.
        if (a.mesh && a.mesh->shape) {
            world->addRigidBody(body, btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        return;
    }
    if (a.kinematic) {
        // Kinematic actors, like static ones, never pair with each other.
        world->addRigidBody(body, btBroadphaseProxy::StaticFilter,
                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    } else {
        world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    // A sleeping body ignores new velocities and kinematic motion.
    body->setActivationState(DISABLE_DEACTIVATION);
}

void World::Impl::removeBody(Actor::Impl& a)
{
    if (a.body->getBroadphaseHandle()) {
        world->removeRigidBody(a.body.get());
    }
}

void World::Impl::release(Actor* actor)
{
    Actor::Impl& a = *actor->impl_;
    if (a.released) {
        return;
    }
    if (reporting) {
        // Other reports of this step may still name the actor: it leaves the
        // world now and is freed once every report has been delivered.
        a.released = true;
        removeBody(a);
        releasedWhileReporting.push_back(actor);
        return;
    }
    destroy(actor);
}

void World::Impl::destroy(Actor* actor)
{
    Actor::Impl& a = *actor->impl_;
    removeBody(a);
    Actor* last = actors.back();
    actors[a.index] = last;
    last->impl_->index = a.index;
    actors.pop_back();
    TriangleMeshGeometry* mesh = a.mesh;
    delete actor;
    dropMeshUser(mesh);
}

Actor* World::Impl::solidAround(const btVector3& point) const
{
    for (Actor* actor : actors) {
        const btRigidBody& body = *actor->impl_->body;
        if (!body.getBroadphaseHandle()) {
            continue;
        }
        const btVector3 local = body.getWorldTransform().invXform(point);
        const btCollisionShape* shape = body.getCollisionShape();
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            if (local.length() <= static_cast<const btSphereShape*>(shape)->getRadius()) {
                return actor;
            }
        } else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            if (std::abs(local.x()) <= h.x() && std::abs(local.y()) <= h.y() && std::abs(local.z()) <= h.z()) {
                return actor;
            }
        }
    }
    return nullptr;
}

World::World() : impl_(std::make_unique<Impl>()) {}

World::~World() = default;

void World::setContactCallback(ContactCallback callback) { impl_->contactCallback = std::move(callback); }

Actor* World::createDynamic(const Pose& pose, const Geometry& geometry, const glm::vec3& velocity)
{
    Body made;
    if (!makeBody(geometry, made)) {
        std::fprintf(stderr, "[Physics] Dynamic actor not created: its shape has no positive size\n");
        return nullptr;
    }
    auto a = std::make_unique<Actor::Impl>();
    a->kind = Actor::Kind::Dynamic;
    a->mass = made.mass;
    a->inertia = made.inertia;
    a->ownShape = std::move(made.shape);
    btRigidBody::btRigidBodyConstructionInfo info(made.mass, nullptr, a->ownShape.get(), made.inertia);
    info.m_startWorldTransform = toPx(pose);
    a->body = std::make_unique<btRigidBody>(info);
    setMaterial(*a->body);
    a->body->setLinearVelocity(toPx(velocity));
    return impl_->adopt(std::move(a));
}

Actor* World::createStaticMesh(const Pose& pose, TriangleMeshGeometry* geometry)
{
    // A geometry given back already, or not made by this world, counts as none.
    const auto& meshes = impl_->meshes;
    if (std::find(meshes.begin(), meshes.end(), geometry) == meshes.end() || geometry->released) {
        geometry = nullptr;
    }
    auto a = std::make_unique<Actor::Impl>();
    a->kind = Actor::Kind::Static;
    a->mesh = geometry;
    btCollisionShape* shape = nullptr;
    if (geometry && geometry->shape) {
        shape = geometry->shape.get();
    } else {
        a->ownShape = std::make_unique<btEmptyShape>();
        shape = a->ownShape.get();
    }
    if (geometry) {
        ++geometry->users;
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
    info.m_startWorldTransform = toPx(pose);
    a->body = std::make_unique<btRigidBody>(info);
    setMaterial(*a->body);
    if (geometry && geometry->shape) {
        // Contacts on meshes pass through adjustMeshContact.
        a->body->setCollisionFlags(a->body->getCollisionFlags() |
                                   btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
    return impl_->adopt(std::move(a));
}

void World::step(float dt)
{
    // Bullet skips steps this short; a step from inside a contact handler
    // would run in the middle of the reports.
    if (!(dt >= SIMD_EPSILON) || !std::isfinite(dt) || impl_->reporting) {
        return;
    }
    impl_->world->stepSimulation(dt, 0);
    impl_->simulatedTime += dt;
    impl_->afterStep(dt);
    impl_->collectReports();
    impl_->deliverReports();
}

double World::simulatedTime() const { return impl_->simulatedTime; }

bool World::raycast(const glm::vec3& origin, const glm::vec3& unitDirection, float maxDistance,
                    RaycastHit& hit) const
{
    const btVector3 from = toPx(origin);
    const btVector3 to = from + toPx(unitDirection) * maxDistance;
    const btScalar length = (to - from).length();
    // A NaN anywhere in the ray makes the length NaN.
    if (!(maxDistance > 0.0f) || !(length > SIMD_EPSILON) || !std::isfinite(length)) {
        return false;
    }
    // A ray that starts inside a box or a ball is blocked at once.
    if (Actor* around = impl_->solidAround(from)) {
        hit.actor = around;
        hit.position = origin;
        hit.normal = -toGlm((to - from) / length);
        hit.distance = 0.0f;
        return true;
    }
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    // Meshes are hit from their front side only; convex shapes get the exact cast.
    result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                     btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl_->world->rayTest(from, to, result);
    if (!result.hasHit()) {
        return false;
    }
    hit.actor = actorOf(result.m_collisionObject);
    hit.position = toGlm(result.m_hitPointWorld);
    btVector3 n = result.m_hitNormalWorld;
    hit.normal = n.fuzzyZero() ? glm::vec3(0.0f) : toGlm(n.normalized());
    hit.distance = result.m_closestHitFraction * length;
    return true;
}

void World::discardPendingImpulses()
{
    for (Actor* actor : impl_->actors)
        actor->impl_->pendingImpulse.setZero();
}

std::size_t World::actorCount() const
{
    return impl_->actors.size() - impl_->releasedWhileReporting.size();
}

std::size_t World::triangleMeshCount() const { return impl_->meshes.size(); }

std::size_t World::keptTriangles(const TriangleMeshGeometry* geometry) const
{
    const auto& meshes = impl_->meshes;
    if (std::find(meshes.begin(), meshes.end(), geometry) == meshes.end() || !geometry->shape) {
        return 0;
    }
    return geometry->indices.size() / 3;
}

} // namespace phys
