#include "game/physics/Convert.h"
#include "game/physics/WorldImpl.h"

#include <algorithm>

namespace phys {

std::size_t ContactPair::extractContacts(ContactPoint* out, std::size_t capacity) const
{
    const std::size_t n = out ? std::min(capacity, points.size()) : 0;
    std::copy_n(points.begin(), n, out);
    return n;
}

void World::Impl::collectReports()
{
    reportCount = 0;
    if (!contactCallback) {
        return;
    }
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        Actor* first = actorOf(m->getBody0());
        Actor* second = actorOf(m->getBody1());
        if (n == 0 || !first || !second) {
            continue;
        }
        if (reportCount == reports.size()) {
            reports.emplace_back();
        }
        Report& r = reports[reportCount++];
        r.first = first;
        r.second = second;
        r.pair.points.clear();
        // Bullet's normal on body 1 points towards body 0: the way the first
        // actor has to move to get free of the second.
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            r.pair.points.push_back({toGlm(p.getPositionWorldOnB()), toGlm(p.m_normalWorldOnB), p.getDistance()});
        }
    }
}

void World::Impl::deliverReports()
{
    if (reportCount == 0) {
        return;
    }
    // Handlers may release actors; those stay allocated until the last
    // report of this step has been delivered.
    struct Finish {
        World::Impl& w;
        ~Finish()
        {
            w.reporting = false;
            for (Actor* actor : w.releasedWhileReporting) {
                w.destroy(actor);
            }
            w.releasedWhileReporting.clear();
        }
    } finish{*this};
    reporting = true;
    const ContactCallback callback = contactCallback;
    for (std::size_t i = 0; i < reportCount; ++i) {
        const Report& r = reports[i];
        if (r.first->impl_->released || r.second->impl_->released) {
            continue;
        }
        callback(r.first, r.second, r.pair);
    }
}

namespace {

bool isMeshBody(const btCollisionObjectWrapper* w)
{
    return w->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// Puts the contact of a sphere straight under its centre along the
// contact normal, at the distance from the triangle's plane.
void centreSphereContact(btManifoldPoint& cp, const btCollisionObjectWrapper* sphereWrap,
                         const btCollisionObjectWrapper* meshWrap)
{
    const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
    const btVector3& n = cp.m_normalWorldOnB;
    const btVector3 onSphere = sphereWrap->getWorldTransform().getOrigin() - n * sphere->getRadius();
    const btScalar distance = (onSphere - cp.m_positionWorldOnB).dot(n);
    const btVector3 onMesh = onSphere - n * distance;
    cp.m_positionWorldOnA = onSphere;
    cp.m_positionWorldOnB = onMesh;
    cp.m_distance1 = distance;
    cp.m_localPointA = sphereWrap->getCollisionObject()->getWorldTransform().invXform(onSphere);
    cp.m_localPointB = meshWrap->getCollisionObject()->getWorldTransform().invXform(onMesh);
}

} // namespace

bool adjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int,
                       const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    // The mesh is always the second body of its contacts.
    if (!isMeshBody(wrap1) || isMeshBody(wrap0)) {
        return false;
    }
    // Contacts on edges shared by two triangles take the face normal, so a
    // ball does not hop where two triangles meet.
    btAdjustInternalEdgeContacts(cp, wrap1, wrap0, part1, index1);
    if (wrap0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        centreSphereContact(cp, wrap0, wrap1);
    }
    return false;
}

} // namespace phys
