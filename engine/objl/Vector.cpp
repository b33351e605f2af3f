/*
 * Implements the vector maths behind the loader's face triangulation. Cross, dot and length
 * underlie the rest. pointInTriangle combines a sameSide test for each edge with a projection onto
 * the triangle's unnormalised normal.
 */
#include "engine/objl/Vector.h"

#include <cmath>

namespace objl {

Vector3 cross(const Vector3& a, const Vector3& b)
{
    // Right-handed cross product: for example, cross((1,0,0),(0,1,0)) gives (0,0,1).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length(const Vector3& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

float angleBetween(const Vector3& a, const Vector3& b)
{
    return std::acos(dot(a, b) / (length(a) * length(b)));
}

Vector3 project(const Vector3& a, const Vector3& b)
{
    // A zero-length b divides by zero here, so every component becomes NaN.
    const Vector3 bn = b / length(b);
    return bn * dot(a, bn);
}

Vector3 triangleNormal(const Vector3& t1, const Vector3& t2, const Vector3& t3)
{
    const Vector3 u = t2 - t1;
    const Vector3 v = t3 - t1;
    const Vector3 normal = cross(u, v);
    return normal;
}

bool sameSide(const Vector3& p1, const Vector3& p2, const Vector3& a, const Vector3& b)
{
    const Vector3 cp1 = cross(b - a, p1 - a);
    const Vector3 cp2 = cross(b - a, p2 - a);
    // Both cross products point the same way when the points share a side, giving a positive dot
    // product; it is zero when either point lies on the line.
    return dot(cp1, cp2) >= 0.0f;
}

bool pointInTriangle(const Vector3& point, const Vector3& t1, const Vector3& t2, const Vector3& t3)
{
    // The point must lie in the infinite prism over the triangle...
    if (!(sameSide(point, t1, t2, t3) && sameSide(point, t2, t1, t3) && sameSide(point, t3, t1, t2)))
        return false;
    // ...and exactly in its plane. A degenerate triangle gives NaN here: false.
    const Vector3 n = triangleNormal(t1, t2, t3);
    const Vector3 proj = project(point - t1, n);
    return length(proj) == 0.0f;
}

} // namespace objl
