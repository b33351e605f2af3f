#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>
#include <unordered_map>

// "lights", 2, "color" -> "lights[2].color".
[[nodiscard]] std::string uniformArrayName(const std::string& arr, unsigned int index, const std::string& member);

// The framework's own vertex-plus-fragment program, built from two source
// texts or from two files under "assets/shader/". Any build failure is fatal:
// the message is printed and the process ends with code 1. Uniform setters do
// not bind the program.
class FrameworkShader {
public:
    // The built-in pass-through program.
    FrameworkShader();
    FrameworkShader(const std::string& vertexFile, const std::string& fragmentFile);
    // Unbinds and deletes the program.
    ~FrameworkShader();

    FrameworkShader(const FrameworkShader&) = delete;
    FrameworkShader& operator=(const FrameworkShader&) = delete;

    void use() const;
    void unuse() const;
    [[nodiscard]] GLuint getProgram() const { return program; }

    // Cached; a name the program lacks is cached as -1.
    [[nodiscard]] GLint getUniformLocation(const std::string& name);

    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, unsigned int value);
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, const glm::mat4& value);
    void setUniform(const std::string& name, const glm::mat3& value);
    void setUniform(const std::string& name, const glm::vec2& value);
    void setUniform(const std::string& name, const glm::vec3& value);
    void setUniform(const std::string& name, const glm::vec4& value);

    // Location -1 sends nothing.
    void setUniform(GLint location, int value);
    void setUniform(GLint location, unsigned int value);
    void setUniform(GLint location, float value);
    void setUniform(GLint location, const glm::mat4& value);
    void setUniform(GLint location, const glm::mat3& value);
    void setUniform(GLint location, const glm::vec2& value);
    void setUniform(GLint location, const glm::vec3& value);
    void setUniform(GLint location, const glm::vec4& value);

    void setUniformArr(const std::string& arr, unsigned int index, const std::string& member, const glm::vec3& value);
    // Queries the location directly, bypassing the cache.
    void setUniformArr(const std::string& arr, unsigned int index, const std::string& member, float value);

    // Number of names held in the location cache.
    [[nodiscard]] std::size_t cachedUniformCount() const { return uniformLocations.size(); }

private:
    GLuint loadProgram();
    bool loadShader(const std::string& name, GLenum type, GLuint& handle);

    GLuint program = 0;
    std::string vertex;
    std::string fragment;
    bool fromSource = false;
    std::unordered_map<std::string, GLint> uniformLocations;
};
