#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>

// OpenGL debug output: "OpenGL Error: <message> [Source = .., Type = ..,
// Severity = .., ID = ..]".
[[nodiscard]] std::string formatDebugOutput(GLenum source, GLenum type, GLuint id, GLenum severity,
                                            const char* message);
// Prints the debug line; ids 1282, 131185 and 131218 are dropped unformatted.
void GLAPIENTRY debugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                              const GLchar* message, const void* userParam);

// (1 - t) * a + t * b, t not clamped.
[[nodiscard]] float lerp(float a, float b, float t);
[[nodiscard]] glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t);
[[nodiscard]] glm::vec4 lerp(glm::vec4 a, glm::vec4 b, float t);

// Right-handed view matrix.
[[nodiscard]] glm::mat4 lookAt(const glm::vec3& eye, const glm::vec3& center, const glm::vec3& up);
// A point on a sphere of the given radius; yaw and pitch in radians, pitch 0
// and yaw 0 on +x, pitch pi/2 on +y.
[[nodiscard]] glm::vec3 orbitPosition(float yaw, float pitch, float radius);
// Turns a direction given in m's own axes into world space: v.x runs along
// m's z axis, v.y along its x axis and v.z along cross(x, z). Prints v and the
// result on one line.
[[nodiscard]] glm::vec3 localToWorldDirection(glm::mat4 m, glm::vec3 v);

// Steering helpers.
[[nodiscard]] glm::vec3 truncate(glm::vec3 v, float limit);
[[nodiscard]] glm::vec3 seek(glm::vec3 position, glm::vec3 velocity, glm::vec3 target, float forceLimit,
                             float speedLimit);
[[nodiscard]] glm::vec3 arrive(glm::vec3 position, glm::vec3 velocity, glm::vec3 target, float forceLimit,
                               float speedLimit, float slowingRadius);
