/*
 * Builds a GL program from a vertex and a fragment shader and sets its uniforms. Each constructor
 * records either the two source texts or two file names, with fromSource telling which, and then
 * calls loadProgram. loadProgram compiles each stage through loadShader, links them, and drops the
 * stage objects. Any read, compile or link failure prints a message and ends the process through
 * fail, so a constructor that returns leaves a linked program. The name-based setters resolve
 * locations through a per-object cache and forward to the location-based setters, which write to
 * whichever program is current.
 */
#include "framework/FrameworkShader.h"

#include "framework/Console.h"
#include "framework/DataFile.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

// Passes x and y through and negates z with w = 1, so only positions within -1..1 on each axis are
// drawn; the fragment stage paints the fragColor uniform, which is red unless set.
const std::string defaultVertexSource =
    "#version 330 core\nlayout(location = 0) in vec3 position;\nvoid main() {\n\tgl_Position = vec4(position.xy, "
    "-position.z, 1);\n}";
const std::string defaultFragmentSource =
    "#version 330 core \nuniform vec3 fragColor = vec3(1, 0, 0); \nout vec4 color; \nvoid main() {  \n\tcolor = "
    "vec4(fragColor, 1); \n}";

const char* const shaderFolder = "assets/shader/";

// Flushes first so the message is on screen before the console pause, then exits with code 1.
[[noreturn]] void fail() {
    std::cout.flush();
    pauseConsole();
    std::exit(1);
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint logSize = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &logSize);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &logSize);
    }
    // The reported length counts the terminating null; a buffer of at least one zeroed char keeps
    // data() valid and yields an empty text when there is no log.
    std::vector<char> log(static_cast<std::size_t>(logSize > 0 ? logSize : 1), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, logSize, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, logSize, nullptr, log.data());
    }
    return printableLog(log.data());
}

} // namespace

std::string uniformArrayName(const std::string& arr, unsigned int index, const std::string& member) {
    return arr + "[" + std::to_string(index) + "]." + member;
}

FrameworkShader::FrameworkShader()
    : vertex(defaultVertexSource), fragment(defaultFragmentSource), fromSource(true) {
    // With fromSource true, vertex and fragment hold the shader texts themselves, and loadShader
    // compiles them as given.
    program = loadProgram();
}

FrameworkShader::FrameworkShader(const std::string& vertexFile, const std::string& fragmentFile)
    : vertex(vertexFile), fragment(fragmentFile), fromSource(false) {
    program = loadProgram();
}

FrameworkShader::~FrameworkShader() {
    // Unbinding first leaves program 0 current afterwards, even if a different program was bound.
    glUseProgram(0);
    glDeleteProgram(program);
}

void FrameworkShader::use() const { glUseProgram(program); }

void FrameworkShader::unuse() const { glUseProgram(0); }

// Either returns true or does not return at all: each failure path ends in fail.
bool FrameworkShader::loadShader(const std::string& name, GLenum type, GLuint& handle) {
    std::string shaderCode;
    if (fromSource) {
        shaderCode = name;
    } else {
        std::string refusal;
        if (!readShaderFile(shaderFolder + name, shaderCode, &refusal)) {
            std::cout << "Couldn't open shader file: " << shaderFolder << name;
            if (!refusal.empty()) {
                std::cout << " (" << refusal << ")";
            }
            std::cout << std::endl;
            fail();
        }
    }

    handle = glCreateShader(type);
    if (handle == 0) {
        std::cout << "Failed to create " << type << std::endl;
        fail();
    }
    const char* codePtr = shaderCode.c_str();
    // Passing the length means the text needs no terminating null.
    const GLint codeSize = GLint(shaderCode.size());
    glShaderSource(handle, 1, &codePtr, &codeSize);
    glCompileShader(handle);

    GLint succeded = GL_FALSE;
    glGetShaderiv(handle, GL_COMPILE_STATUS, &succeded);
    if (succeded == GL_TRUE && glIsShader(handle) == GL_TRUE) {
        return true;
    }
    const std::string log = infoLog(handle, false);
    std::cout << "Failed to compile shader: " << name << std::endl << log << std::endl;
    glDeleteShader(handle);
    fail();
}

GLuint FrameworkShader::loadProgram() {
    GLuint vs = 0;
    GLuint fs = 0;
    loadShader(vertex, GL_VERTEX_SHADER, vs);
    // The vertex stage is built first; if it fails, the process ends before the fragment stage is
    // read.
    loadShader(fragment, GL_FRAGMENT_SHADER, fs);

    const GLuint linked = glCreateProgram();
    glAttachShader(linked, vs);
    glAttachShader(linked, fs);
    glLinkProgram(linked);

    GLint succeded = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &succeded);
    if (succeded == GL_FALSE) {
        const std::string log = infoLog(linked, true);
        std::cout << "Failed to link shader program:" << std::endl << log << std::endl;
        glDeleteProgram(linked);
        glDeleteShader(vs);
        glDeleteShader(fs);
        fail();
    }
    // The linked program keeps its code, so the stage objects can be detached and deleted at once
    // instead of living as long as the program.
    glDetachShader(linked, vs);
    glDetachShader(linked, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return linked;
}

// Each name is looked up once per object; a name absent from the program is stored as -1 too, so
// later misses skip the GL query.
GLint FrameworkShader::getUniformLocation(const std::string& name) {
    const auto it = uniformLocations.find(name);
    if (it != uniformLocations.end()) {
        return it->second;
    }
    const GLint location = glGetUniformLocation(program, name.c_str());
    uniformLocations.emplace(name, location);
    return location;
}

void FrameworkShader::setUniform(const std::string& name, int value) { setUniform(getUniformLocation(name), value); }
void FrameworkShader::setUniform(const std::string& name, unsigned int value) {
    setUniform(getUniformLocation(name), value);
}
void FrameworkShader::setUniform(const std::string& name, float value) { setUniform(getUniformLocation(name), value); }
void FrameworkShader::setUniform(const std::string& name, const glm::mat4& value) {
    setUniform(getUniformLocation(name), value);
}
void FrameworkShader::setUniform(const std::string& name, const glm::mat3& value) {
    setUniform(getUniformLocation(name), value);
}
void FrameworkShader::setUniform(const std::string& name, const glm::vec2& value) {
    setUniform(getUniformLocation(name), value);
}
void FrameworkShader::setUniform(const std::string& name, const glm::vec3& value) {
    setUniform(getUniformLocation(name), value);
}
void FrameworkShader::setUniform(const std::string& name, const glm::vec4& value) {
    setUniform(getUniformLocation(name), value);
}

// The value goes to the currently bound program, so use() must come first; -1, which GL returns
// for a missing or inactive uniform, is ignored.
void FrameworkShader::setUniform(GLint location, int value) {
    if (location != -1) {
        glUniform1i(location, value);
    }
}
void FrameworkShader::setUniform(GLint location, unsigned int value) {
    if (location != -1) {
        glUniform1ui(location, value);
    }
}
void FrameworkShader::setUniform(GLint location, float value) {
    if (location != -1) {
        glUniform1f(location, value);
    }
}
void FrameworkShader::setUniform(GLint location, const glm::mat4& value) {
    if (location != -1) {
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
    }
}
void FrameworkShader::setUniform(GLint location, const glm::mat3& value) {
    if (location != -1) {
        glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
    }
}
void FrameworkShader::setUniform(GLint location, const glm::vec2& value) {
    if (location != -1) {
        glUniform2f(location, value.x, value.y);
    }
}
void FrameworkShader::setUniform(GLint location, const glm::vec3& value) {
    if (location != -1) {
        glUniform3f(location, value.x, value.y, value.z);
    }
}
void FrameworkShader::setUniform(GLint location, const glm::vec4& value) {
    if (location != -1) {
        glUniform4f(location, value.x, value.y, value.z, value.w);
    }
}

void FrameworkShader::setUniformArr(const std::string& arr, unsigned int index, const std::string& member,
                                    const glm::vec3& value) {
    // Each index and member builds its own name, so index 0 and index 1 of the same member take
    // two cache entries.
    setUniform(getUniformLocation(uniformArrayName(arr, index, member)), value);
}

void FrameworkShader::setUniformArr(const std::string& arr, unsigned int index, const std::string& member,
                                    float value) {
    setUniform(glGetUniformLocation(program, uniformArrayName(arr, index, member).c_str()), value);
}
