#pragma once

// The OBJ loader's own small value types and the vector maths its face
// triangulation needs. They stay apart from glm so that the loader has no
// dependency beyond the standard library.
namespace objl {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    // Exact float comparisons: a NaN component makes two vectors unequal.
    bool operator==(const Vector3& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const Vector3& other) const { return !(*this == other); }
    Vector3 operator-(const Vector3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 textureCoordinate;
};

[[nodiscard]] Vector3 cross(const Vector3& a, const Vector3& b);
[[nodiscard]] float dot(const Vector3& a, const Vector3& b);
[[nodiscard]] float length(const Vector3& a);
// In radians; NaN when either vector has length 0.
[[nodiscard]] float angleBetween(const Vector3& a, const Vector3& b);
// The projection of a onto the direction of b.
[[nodiscard]] Vector3 project(const Vector3& a, const Vector3& b);
// Not normalised.
[[nodiscard]] Vector3 triangleNormal(const Vector3& t1, const Vector3& t2, const Vector3& t3);
// A point on the line through a and b counts as on the same side.
[[nodiscard]] bool sameSide(const Vector3& p1, const Vector3& p2, const Vector3& a, const Vector3& b);
// True only when the point lies in the triangle's prism and exactly in its plane.
[[nodiscard]] bool pointInTriangle(const Vector3& point, const Vector3& t1, const Vector3& t2, const Vector3& t3);

} // namespace objl
