#include "game/physics/Convert.h"
#include "game/physics/WorldImpl.h"

#include <algorithm>

namespace phys {
namespace {

constexpr float kAngularDamping = 0.5f;
constexpr float kMaxAngularSpeed = 100.0f;
// Bullet turns a body by at most this angle per step.
constexpr float kBulletTurnLimit = 0.5f * float(SIMD_HALF_PI);

void startKinematicMove(Actor::Impl& a, float dt)
{
    btRigidBody& body = *a.body;
    if (!a.hasTarget) {
        // Without a new target the actor stands still in this step.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        return;
    }
    // The actor stays where it is while contacts are solved and moves with
    // the velocity that reaches the target, so what it hits gets pushed.
    btVector3 linear;
    btVector3 angular;
    btTransformUtil::calculateVelocity(body.getWorldTransform(), a.target, dt, linear, angular);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
}

void startDynamicMove(Actor::Impl& a, float dt)
{
    btRigidBody& body = *a.body;
    if (!a.pendingImpulse.fuzzyZero()) {
        body.setLinearVelocity(body.getLinearVelocity() + a.pendingImpulse * body.getInvMass());
        a.pendingImpulse.setZero();
    }
    btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1.0f - kAngularDamping * dt);
    const btScalar speed = w.length();
    if (speed > kMaxAngularSpeed) {
        w *= kMaxAngularSpeed / speed;
    }
    body.setAngularVelocity(w);
    a.orientationBeforeStep = body.getOrientation();
}

void finishKinematicMove(btDiscreteDynamicsWorld& world, Actor::Impl& a)
{
    if (!a.hasTarget) {
        return;
    }
    btRigidBody& body = *a.body;
    body.setWorldTransform(a.target);
    body.setInterpolationWorldTransform(a.target);
    a.hasTarget = false;
    if (body.getBroadphaseHandle()) {
        world.updateSingleAabb(&body);
    }
}

// A fast ball turns by more than Bullet's limit in one step: give it the
// whole turn so that its drawn spin matches its speed. The turn of a sphere
// does not change its contacts.
void finishSpin(Actor::Impl& a, float dt)
{
    btRigidBody& body = *a.body;
    if (body.getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
        return;
    }
    const btVector3 w = body.getAngularVelocity();
    const btScalar angle = w.length() * dt;
    if (!(angle > kBulletTurnLimit)) {
        return;
    }
    btQuaternion q = btQuaternion(w / w.length(), angle) * a.orientationBeforeStep;
    q.normalize();
    btTransform t = body.getWorldTransform();
    t.setRotation(q);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
}

} // namespace

void World::Impl::beforeStep(float dt)
{
    for (Actor* actor : actors) {
        Actor::Impl& a = *actor->impl_;
        if (a.kind != Actor::Kind::Dynamic || a.released) {
            continue;
        }
        if (a.kinematic) {
            startKinematicMove(a, dt);
        } else {
            startDynamicMove(a, dt);
        }
    }
}

void World::Impl::afterStep(float dt)
{
    for (Actor* actor : actors) {
        Actor::Impl& a = *actor->impl_;
        if (a.kind != Actor::Kind::Dynamic || a.released) {
            continue;
        }
        if (a.kinematic) {
            finishKinematicMove(*world, a);
        } else {
            finishSpin(a, dt);
        }
    }
}

} // namespace phys
