/*
 * Builds a GLSL program from source files, prints compile and link failures with the driver's log,
 * and keeps every live Shader in a class-wide registry. addUniform looks a name's location up once
 * and caches it in the map. Every setter goes through find, which makes the program current before
 * sending, so a value reaches only names registered earlier. The ToAll functions walk the registry
 * in construction order, so one call reaches every program that registered the name and leaves the
 * last program bound.
 */
#include "engine/Shader.h"

#include <glm/gtc/type_ptr.hpp>

#include "framework/DataFile.h"

#include <algorithm>
#include <cstdio>

// Plain pointers in construction order; the constructor appends and the destructor removes, so an
// entry lives exactly as long as its Shader.
std::vector<Shader*> Shader::registry;

Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath, const std::string& geometryPath) {
    // Registered first, so that a program whose build fails still receives
    // the values sent to all programs.
    registry.push_back(this);
    program = glCreateProgram();

    struct Stage {
        GLenum kind;
        const std::string& path;
    };
    const Stage stages[] = {{GL_VERTEX_SHADER, vertexPath}, {GL_FRAGMENT_SHADER, fragmentPath},
                            {GL_GEOMETRY_SHADER, geometryPath}};
    for (const Stage& stage : stages) {
        // Only the geometry stage may be absent; an empty vertex or fragment path still goes
        // through loadSource and the compiler.
        if (stage.kind == GL_GEOMETRY_SHADER && stage.path.empty()) {
            continue;
        }
        const GLuint shader = glCreateShader(stage.kind);
        loadSource(stage.path, shader);
        glCompileShader(shader);
        // The stage is attached whether or not it compiled, so a failed stage also makes the link
        // fail and print the link log.
        glAttachShader(program, shader);
        if (!checkCompileStatus(shader)) {
            // The driver's log does not say which file it was.
            std::printf("[Shader] Could not compile '%s'\n", loggedName(stage.path).c_str());
        }
    }
    glLinkProgram(program);
    if (!checkLinkStatus(program)) {
        // Lists the vertex and fragment files, plus the geometry file only when one was given,
        // e.g. 'a.vert', 'a.frag', 'a.geom'.
        std::string files = "'" + loggedName(vertexPath) + "', '" + loggedName(fragmentPath) + "'";
        if (!geometryPath.empty()) {
            files += ", '" + loggedName(geometryPath) + "'";
        }
        std::printf("[Shader] Could not link the program of %s\n", files.c_str());
    }
}

Shader::~Shader() {
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void Shader::use() const { glUseProgram(program); }

void Shader::addUniform(const std::string& name) {
    use();
    // A name the program lacks still gets an entry with location -1: hasUniform then reports it as
    // registered, and OpenGL silently ignores glUniform calls at -1.
    uniforms[name] = glGetUniformLocation(program, name.c_str());
}

GLint Shader::getUniformLocation(const std::string& name) const {
    const auto it = uniforms.find(name);
    return it == uniforms.end() ? -1 : it->second;
}

const GLint* Shader::find(const std::string& name) const {
    // Binding happens before the lookup and even for unknown names, so the glUniform call that
    // follows always targets this program.
    use();
    const auto it = uniforms.find(name);
    return it == uniforms.end() ? nullptr : &it->second;
}

void Shader::setUniform(const std::string& name, float value) {
    // The cached location is sent with no fresh lookup, so a name must be added before its first
    // set or the value is dropped.
    if (const GLint* location = find(name)) {
        glUniform1f(*location, value);
    }
}

void Shader::setUniform(const std::string& name, int value) {
    if (const GLint* location = find(name)) {
        glUniform1i(*location, value);
    }
}

void Shader::setUniform(const std::string& name, const glm::vec3& value) {
    if (const GLint* location = find(name)) {
        glUniform3fv(*location, 1, glm::value_ptr(value));
    }
}

void Shader::setUniform(const std::string& name, const glm::vec4& value) {
    if (const GLint* location = find(name)) {
        glUniform4fv(*location, 1, glm::value_ptr(value));
    }
}

void Shader::setUniform(const std::string& name, const glm::mat4& value) {
    if (const GLint* location = find(name)) {
        glUniformMatrix4fv(*location, 1, GL_FALSE, glm::value_ptr(value));
    }
}

// Sends the same matrix upload as the mat4 setUniform; the matrix is taken by value and read
// through its first element.
void Shader::setUniformMatrix(const std::string& name, glm::mat4 value) {
    if (const GLint* location = find(name)) {
        glUniformMatrix4fv(*location, 1, GL_FALSE, &value[0][0]);
    }
}

void Shader::addUniformToAll(const std::string& name) {
    // Indexes the registry afresh at each step rather than holding iterators over it.
    for (std::size_t i = 0; i < registry.size(); ++i) {
        registry[i]->addUniform(name);
    }
}

namespace {

// Overload resolution on T picks the matching setUniform, so each ToAll overload sends the same
// type to every program.
template <typename T>
void sendToAll(const std::vector<Shader*>& shaders, const std::string& name, const T& value) {
    for (std::size_t i = 0; i < shaders.size(); ++i) {
        shaders[i]->setUniform(name, value);
    }
}

} // namespace

void Shader::setUniformToAll(const std::string& name, float value) { sendToAll(registry, name, value); }
void Shader::setUniformToAll(const std::string& name, int value) { sendToAll(registry, name, value); }
void Shader::setUniformToAll(const std::string& name, const glm::vec3& value) { sendToAll(registry, name, value); }
void Shader::setUniformToAll(const std::string& name, const glm::vec4& value) { sendToAll(registry, name, value); }
void Shader::setUniformToAll(const std::string& name, const glm::mat4& value) { sendToAll(registry, name, value); }

void Shader::loadSource(const std::string& path, GLuint shader) {
    std::string shaderCode;
    std::string refusal;
    if (!readShaderFile(path, shaderCode, &refusal)) {
        // A missing file gets the short words without a line end: the
        // driver's log follows on the same line, and the compile message
        // names the file.
        if (refusal.empty()) {
            std::printf("Error while reading file");
        } else {
            std::printf("Error while reading file '%s': %s\n", loggedName(path).c_str(), refusal.c_str());
        }
    }
    // With its length: the driver gets the whole file as it was read.
    const char* a = shaderCode.c_str();
    const GLint size = GLint(shaderCode.size());
    glShaderSource(shader, 1, &a, &size);
}

bool Shader::checkCompileStatus(GLuint shader) {
    GLint succeded = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &succeded);
    if (succeded == GL_TRUE) {
        return true;
    }
    GLint logSize = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logSize);
    // A reported length of 0 still allocates one zero byte, so data() is never null and printing
    // gives an empty line instead of reading nothing.
    std::vector<char> log(static_cast<std::size_t>(std::max(logSize, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::printf("%s\n", printableLog(log.data()).c_str());
    return false;
}

bool Shader::checkLinkStatus(GLuint programObject) {
    GLint succeded = GL_FALSE;
    glGetProgramiv(programObject, GL_LINK_STATUS, &succeded);
    if (succeded == GL_TRUE) {
        return true;
    }
    GLint logSize = 0;
    glGetProgramiv(programObject, GL_INFO_LOG_LENGTH, &logSize);
    // Sized like the compile log: at least one byte, so the buffer always holds a terminated
    // string.
    std::vector<char> log(static_cast<std::size_t>(std::max(logSize, 1)), '\0');
    glGetProgramInfoLog(programObject, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::printf("%s\n", printableLog(log.data()).c_str());
    return false;
}
