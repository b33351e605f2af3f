#pragma once

// Conversions between Bullet's and glm's vectors, quaternions and matrices.
// Only the physics layer sees Bullet types; everything it hands out is glm.

#include "game/physics/PhysicsWorld.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace phys {

inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Columns 0 to 2 hold the rotation, column 3 the translation.
inline glm::mat4 toGlm(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    glm::mat4 m(1.0f);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            m[c][r] = b[r][c];
        }
    }
    m[3] = glm::vec4(toGlm(t.getOrigin()), 1.0f);
    return m;
}

inline btVector3 toPx(const glm::vec3& v) { return {v.x, v.y, v.z}; }

inline btQuaternion toPx(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

// The rotation is normalised: a pose built from a slightly denormalised
// quaternion must not shear the body.
inline btTransform toPx(const Pose& pose)
{
    btQuaternion q = toPx(pose.q);
    const btScalar len = q.length();
    q = len > btScalar(0) ? q / len : btQuaternion::getIdentity();
    return btTransform(q, toPx(pose.p));
}

inline Pose toPose(const btTransform& t)
{
    return Pose(toGlm(t.getOrigin()), toGlm(t.getRotation()));
}

} // namespace phys
