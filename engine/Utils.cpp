/*
 * Holds free helpers. GL debug messages are turned into one text line and printed with a
 * per-message repeat limit. The file also gives linear interpolation, view and orbit math, and
 * steering that returns a new velocity from a position, a velocity and a target. The callback's
 * table of seen lines is the only state.
 */
#include "engine/Utils.h"

#include "framework/DataFile.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unordered_map>

namespace {

// Any unlisted enum value gives "Unknown", as in the two translators below.
const char* sourceText(GLenum source) {
    switch (source) {
    case GL_DEBUG_SOURCE_API: return "API";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "Window System";
    case GL_DEBUG_SOURCE_SHADER_COMPILER: return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY: return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION: return "Application";
    case GL_DEBUG_SOURCE_OTHER: return "Other";
    default: return "Unknown";
    }
}

const char* typeText(GLenum type) {
    switch (type) {
    case GL_DEBUG_TYPE_ERROR: return "Error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "Deprecated Behavior";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "Undefined Behavior";
    case GL_DEBUG_TYPE_PORTABILITY: return "Portability";
    case GL_DEBUG_TYPE_PERFORMANCE: return "Performance";
    case GL_DEBUG_TYPE_OTHER: return "Other";
    default: return "Unknown";
    }
}

const char* severityText(GLenum severity) {
    switch (severity) {
    case GL_DEBUG_SEVERITY_HIGH: return "High";
    case GL_DEBUG_SEVERITY_MEDIUM: return "Medium";
    case GL_DEBUG_SEVERITY_LOW: return "Low";
    default: return "Unknown";
    }
}

} // namespace

std::string formatDebugOutput(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message) {
    std::stringstream stringStream;
    // The driver may repeat a shader's own bytes in its message.
    stringStream << "OpenGL Error: " << printableLog(message != nullptr ? message : "") << " [Source = " << sourceText(source)
                 << ", Type = " << typeText(type) << ", Severity = " << severityText(severity)
                 << ", ID = " << id << "]";
    return stringStream.str();
}

void GLAPIENTRY debugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message,
                              const void*) {
    // Known-harmless driver chatter, filtered before any formatting work.
    if (id == 1282 || id == 131185 || id == 131218) {
        return;
    }
    const std::string error = formatDebugOutput(source, type, id, severity, message);
    // A broken program or buffer reports the same error in every frame; a
    // few copies say all there is to say, and the log stays readable and
    // small over hours of play. The table is bounded too: messages beyond it
    // are always printed.
    constexpr int repeatsShown = 10;
    constexpr std::size_t messagesTracked = 1024;
    // Keyed by the whole formatted line, so the same id with another message or source is counted
    // separately.
    static std::unordered_map<std::string, int> timesSeen;
    auto seen = timesSeen.find(error);
    // A line that finds no room gets no entry, and count stays 0, which never passes the limit.
    if (seen == timesSeen.end() && timesSeen.size() < messagesTracked) {
        seen = timesSeen.emplace(error, 0).first;
    }
    // Counts 1 to 10 print the line, the tenth also prints the notice, and the eleventh and later
    // return early.
    const int count = seen == timesSeen.end() ? 0 : ++seen->second;
    if (count > repeatsShown) {
        return;
    }
    std::cout << error << std::endl;
    if (count == repeatsShown) {
        std::cout << "OpenGL Error: the line above came " << repeatsShown
                  << " times; further repeats are not shown" << std::endl;
    }
}

// With a = 0, b = 8, t = 0.25: 0.75 * 0 + 0.25 * 8 = 2.
float lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) { return (1.0f - t) * a + t * b; }

glm::vec4 lerp(glm::vec4 a, glm::vec4 b, float t) { return (1.0f - t) * a + t * b; }

glm::mat4 lookAt(const glm::vec3& eye, const glm::vec3& center, const glm::vec3& up) {
    const glm::vec3 f = glm::normalize(center - eye);
    glm::vec3 u = glm::normalize(up);
    const glm::vec3 s = glm::normalize(glm::cross(f, u));
    // u is rebuilt from s and f, so the three axes are orthonormal even when up is not
    // perpendicular to the view direction.
    u = glm::cross(s, f);

    glm::mat4 Result(1.0f);
    for (int c = 0; c < 3; ++c) {
        Result[c][0] = s[c];
        Result[c][1] = u[c];
        Result[c][2] = -f[c];
    }
    Result[3][0] = -glm::dot(s, eye);
    Result[3][1] = -glm::dot(u, eye);
    Result[3][2] = glm::dot(f, eye);
    return Result;
}

glm::vec3 orbitPosition(float yaw, float pitch, float radius) {
    // yaw 0 and pitch 0 give (1, 0, 0), and yaw pi/2 gives (0, 0, 1): yaw turns from +x towards
    // +z.
    glm::vec3 camPos(std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch));
    return camPos * radius;
}

glm::vec3 localToWorldDirection(glm::mat4 m, glm::vec3 v) {
    const glm::vec3 zAxis = glm::vec3(glm::normalize(m[2]));
    const glm::vec3 xAxis = glm::vec3(glm::normalize(m[0]));
    // Only columns 0 and 2 are read. The third axis is cross(x, z), which for a right-handed
    // rotation points along -y.
    const glm::vec3 yAxis = glm::cross(xAxis, zAxis);
    const glm::vec3 res = xAxis * v.y + yAxis * v.z + zAxis * v.x;
    std::printf("%s %s \n", glm::to_string(v).c_str(), glm::to_string(res).c_str());
    return res;
}

glm::vec3 truncate(glm::vec3 v, float limit) {
    // The 0.005 keeps a zero vector from dividing by zero, and such a vector comes back unchanged.
    // For length 10 and limit 5 the factor is 5 / 10.005 ≈ 0.49975, which leaves the result just
    // under the limit.
    const float factor = limit / (glm::length(v) + 0.005f);
    return factor < 1.0f ? v * factor : v;
}

glm::vec3 seek(glm::vec3 position, glm::vec3 velocity, glm::vec3 target, float forceLimit, float speedLimit) {
    const glm::vec3 desired_velocity = glm::normalize(target - position) * speedLimit;
    glm::vec3 steering = desired_velocity - velocity;
    // The change is capped at forceLimit before it is added, and then the sum is capped at
    // speedLimit.
    if (glm::length(steering) > forceLimit) {
        steering = glm::normalize(steering) * forceLimit;
    }
    velocity += steering;
    if (glm::length(velocity) > speedLimit) {
        velocity = glm::normalize(velocity) * speedLimit;
    }
    return velocity;
}

glm::vec3 arrive(glm::vec3 position, glm::vec3 velocity, glm::vec3 target, float forceLimit, float speedLimit,
                 float slowingRadius) {
    glm::vec3 desired = target - position;
    const float distance = glm::length(desired);
    // At the target this returns zero instead of normalising a zero vector.
    if (distance == 0.0f) {
        return glm::vec3(0.0f);
    }
    desired = glm::normalize(desired);
    // ramp scales the wanted velocity inside slowingRadius: radius 4 and distance 1 give 0.25.
    const float ramp = slowingRadius > distance ? distance / slowingRadius : 1.0f;
    // truncate only shrinks, so the unit direction keeps length 1 unless speedLimit is below about
    // 1.005. With speedLimit 0.5 the length is 0.5 / 1.005 ≈ 0.4975.
    desired = truncate(desired, speedLimit) * ramp;
    const glm::vec3 steer = truncate(desired - velocity, forceLimit);
    return velocity + steer;
}
