/*
 * Gives game code a glm-only handle on one Bullet rigid body through the shared Impl, which also
 * points back to its world. Pose, mass, mode and velocity changes reach the body at once, while
 * impulses and kinematic targets are only stored for the world's next step.
 */
#include "game/physics/Convert.h"
#include "game/physics/WorldImpl.h"

#include <cmath>

namespace phys {

Actor::Actor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Actor::~Actor() = default;

Actor::Kind Actor::kind() const { return impl_->kind; }

void Actor::setName(const std::string& name) { impl_->name = name; }

const std::string& Actor::getName() const { return impl_->name; }

void Actor::setUserData(void* data) { impl_->userData = data; }

void* Actor::getUserData() const { return impl_->userData; }

glm::mat4 Actor::getGlobalPose() const { return toGlm(impl_->body->getWorldTransform()); }

Pose Actor::getPose() const { return toPose(impl_->body->getWorldTransform()); }

void Actor::setGlobalPose(const Pose& pose)
{
    Impl& a = *impl_;
    const btTransform t = toPx(pose);
    // Setting both transforms stops the body from interpolating from its old place, and dropping
    // the target keeps the step from moving it back.
    a.body->setWorldTransform(t);
    a.body->setInterpolationWorldTransform(t);
    a.hasTarget = false;
    // Outside the world the body has no broadphase entry to refresh.
    if (a.body->getBroadphaseHandle()) {
        a.world->world->updateSingleAabb(a.body.get());
    }
}

void Actor::setMass(float mass)
{
    Impl& a = *impl_;
    // NaN fails the mass > 0 test, so it is ignored too.
    if (a.kind != Kind::Dynamic || !std::isfinite(mass) || !(mass > 0.0f)) {
        return;
    }
    // The inertia stays the one of the shape at density 10.
    a.mass = mass;
    // A kinematic body keeps zero mass, and setKinematic(false) applies the stored one.
    if (!a.kinematic) {
        a.body->setMassProps(mass, a.inertia);
        a.body->updateInertiaTensor();
    }
}

float Actor::getMass() const { return impl_->mass; }

void Actor::setKinematic(bool kinematic)
{
    Impl& a = *impl_;
    if (a.kind != Kind::Dynamic || a.kinematic == kinematic) {
        return;
    }
    // Bullet sorts bodies into collision groups when they are added, so the
    // body leaves the world and comes back with its new role.
    const bool inWorld = a.body->getBroadphaseHandle() != nullptr;
    if (inWorld) {
        a.world->removeBody(a);
    }
    btRigidBody& body = *a.body;
    const int flags = body.getCollisionFlags();
    if (kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // An impulse stored before this would act once the body turns dynamic again, so it is
        // cleared.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        a.pendingImpulse.setZero();
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(a.mass, a.inertia);
        // A target set while kinematic must not move the body once it is dynamic.
        a.hasTarget = false;
    }
    body.updateInertiaTensor();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    a.kinematic = kinematic;
    if (inWorld) {
        a.world->addBody(a);
    }
}

bool Actor::isKinematic() const { return impl_->kinematic; }

void Actor::setKinematicTarget(const Pose& target)
{
    // The step derives a velocity from the target, then snaps the body onto it.
    if (impl_->kinematic) {
        impl_->target = toPx(target);
        impl_->hasTarget = true;
    }
}

void Actor::addImpulse(const glm::vec3& impulse)
{
    if (impl_->kind == Kind::Dynamic && !impl_->kinematic) {
        // Impulses add up: (1,0,0) given twice applies (2,0,0) times the inverse mass in the next
        // step.
        impl_->pendingImpulse += toPx(impulse);
    }
}

glm::vec3 Actor::getLinearVelocity() const { return toGlm(impl_->body->getLinearVelocity()); }

void Actor::setLinearVelocity(const glm::vec3& velocity)
{
    if (impl_->kind == Kind::Dynamic && !impl_->kinematic) {
        impl_->body->setLinearVelocity(toPx(velocity));
    }
}

glm::vec3 Actor::getAngularVelocity() const { return toGlm(impl_->body->getAngularVelocity()); }

void Actor::setAngularVelocity(const glm::vec3& velocity)
{
    if (impl_->kind == Kind::Dynamic && !impl_->kinematic) {
        impl_->body->setAngularVelocity(toPx(velocity));
    }
}

// The world frees the actor now or, during contact delivery, later.
void Actor::release() { impl_->world->release(this); }

} // namespace phys
