#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>
#include <vector>

// Start-up check of the OpenGL context: needs a current context, binds a
// built-in pass-through program when none is bound, and uploads a check mesh
// (the Utah teapot). Returns false, after a message, without a context.
[[nodiscard]] bool frameworkInit();
// Deletes the check mesh and the built-in program (program 0 is then current).
void frameworkCleanup();

void buildTeapot();
void drawTeapot();
[[nodiscard]] std::string getFrameworkVersion();

// The check mesh as built on the CPU: 512 positions (after the half turn)
// and 1728 indices.
[[nodiscard]] std::vector<glm::vec3> teapotPositions();
[[nodiscard]] std::vector<GLuint> teapotIndices();

// The GL names of the check mesh and its index count (0 before it is built).
struct TeapotBuffers {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizei indexCount = 0;
};
[[nodiscard]] TeapotBuffers getTeapotBuffers();
// The built-in program, 0 when none exists.
[[nodiscard]] GLuint getDefaultProgram();
