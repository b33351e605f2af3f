/*
 * Holds the framework's check mesh and fallback shader in file-level state that every function
 * here shares. frameworkInit needs a current GLFW context with GL entry points loaded. It installs
 * a FrameworkShader only when no program is bound, then uploads the teapot into one vertex array,
 * one vertex buffer and one index buffer. drawTeapot draws those names with whatever program is
 * current, and frameworkCleanup deletes them and the shader, so it must run while the context
 * still exists.
 */
#include "framework/Framework.h"

#include "framework/FrameworkShader.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<FrameworkShader> defaultShader;
GLuint teapotVao = 0;
GLuint teapotVbo = 0;
GLuint teapotEbo = 0;
GLsizei teapotIndexCount = 0;

} // namespace

bool frameworkInit() {
    if (glfwGetCurrentContext() == nullptr) {
        std::printf("No context available. Exiting.\n");
        return false;
    }
    GLint shaderId = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &shaderId);
    // Zero means no program is bound; a program that is already bound is left in place, and
    // getDefaultProgram then returns 0.
    if (shaderId == 0) {
        defaultShader = std::make_unique<FrameworkShader>();
        defaultShader->use();
    }
    buildTeapot();
    return true;
}

void frameworkCleanup() {
    glDeleteBuffers(1, &teapotVbo);
    glDeleteBuffers(1, &teapotEbo);
    glDeleteVertexArrays(1, &teapotVao);
    defaultShader.reset();
}

void buildTeapot() {
    const std::vector<glm::vec3> positions = teapotPositions();
    const std::vector<GLuint> indices = teapotIndices();
    teapotIndexCount = static_cast<GLsizei>(indices.size());

    glGenVertexArrays(1, &teapotVao);
    glBindVertexArray(teapotVao);

    glGenBuffers(1, &teapotVbo);
    glBindBuffer(GL_ARRAY_BUFFER, teapotVbo);
    // The 512 positions take 12 bytes each, giving 6144 bytes; attribute 0 below matches location
    // 0 in the built-in vertex shader.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)), positions.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenBuffers(1, &teapotEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, teapotEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);

    // The vertex array is unbound first so that it keeps its index buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void drawTeapot() {
    glBindVertexArray(teapotVao);
    glDrawElements(GL_TRIANGLES, teapotIndexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

std::string getFrameworkVersion() {
    const std::string version = std::string("Tavix Framework; Version Tavix") + " " + "1.0" + "; Step " + "0";
    return version;
}

TeapotBuffers getTeapotBuffers() { return {teapotVao, teapotVbo, teapotEbo, teapotIndexCount}; }

GLuint getDefaultProgram() { return defaultShader ? defaultShader->getProgram() : 0; }
