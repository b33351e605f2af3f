#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <vector>

// A GLSL program built from a vertex, a fragment and an optional geometry
// source file. Uniforms are set by name, and only names registered with
// addUniform reach the program. Every Shader joins a class-wide registry so
// that values shared by all programs (camera, lights) are sent with one call.
// A build failure is printed and the program stays in use.
class Shader {
public:
    // An empty geometryPath builds a program without a geometry stage.
    Shader(const std::string& vertexPath, const std::string& fragmentPath,
           const std::string& geometryPath = "");
    // Leaves the registry, so the class-wide setters never reach a destroyed
    // program. The GL objects are kept.
    ~Shader();

    // The registry holds plain pointers: a Shader never moves.
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    void use() const;

    // Makes the program current and stores the name's location (also -1).
    void addUniform(const std::string& name);

    // Each setter makes the program current; a name never registered sends nothing.
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, const glm::vec3& value);
    void setUniform(const std::string& name, const glm::vec4& value);
    void setUniform(const std::string& name, const glm::mat4& value);
    void setUniformMatrix(const std::string& name, glm::mat4 value);

    // addUniform / setUniform on every registered program, in construction
    // order; the last program in the registry is current afterwards.
    static void addUniformToAll(const std::string& name);
    static void setUniformToAll(const std::string& name, float value);
    static void setUniformToAll(const std::string& name, int value);
    static void setUniformToAll(const std::string& name, const glm::vec3& value);
    static void setUniformToAll(const std::string& name, const glm::vec4& value);
    static void setUniformToAll(const std::string& name, const glm::mat4& value);

    [[nodiscard]] GLuint getProgram() const { return program; }
    [[nodiscard]] bool hasUniform(const std::string& name) const { return uniforms.count(name) != 0; }
    // The stored location of a registered name; -1 when it is not registered.
    [[nodiscard]] GLint getUniformLocation(const std::string& name) const;
    [[nodiscard]] static const std::vector<Shader*>& getRegistry() { return registry; }

private:
    static void loadSource(const std::string& path, GLuint shader);
    // Both print the driver's log and return false on failure.
    static bool checkCompileStatus(GLuint shader);
    static bool checkLinkStatus(GLuint programObject);
    // The location of a registered name after making the program current.
    [[nodiscard]] const GLint* find(const std::string& name) const;

    std::map<std::string, GLint> uniforms;
    GLuint program = 0;

    static std::vector<Shader*> registry;
};
