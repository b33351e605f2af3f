/*
 * Creates one hidden GLFW window with a 4.3 core debug context on first use and keeps it for the
 * whole process. GlContext makes that context current for a scope. On leaving, it unbinds the
 * program and vertex array and drains pending GL errors, so the next test starts from the same
 * state.
 */
#include "GlContext.h"

#include <cstdio>

namespace tavixtest {
namespace {

GLFWwindow* createWindow() {
    glfwSetErrorCallback([](int code, const char* text) { std::fprintf(stderr, "GLFW error %d: %s\n", code, text); });
    if (!glfwInit()) {
        return nullptr;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "tavix gl test", nullptr, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    // glewInit needs the context current. glewExperimental makes GLEW load core-profile entry
    // points it would otherwise skip.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        glfwDestroyWindow(window);
        return nullptr;
    }
    // GLEW's probing may leave an error behind.
    while (glGetError() != GL_NO_ERROR) {
    }
    return window;
}

} // namespace

GLFWwindow* sharedGlWindow() {
    // The static is initialised once, so a failed creation stays null for every later call and is
    // not retried.
    static GLFWwindow* window = createWindow();
    if (window != nullptr) {
        glfwMakeContextCurrent(window);
    }
    return window;
}

GlContext::GlContext() : window_(sharedGlWindow()) {}

GlContext::~GlContext() {
    if (window_ == nullptr) {
        return;
    }
    glfwMakeContextCurrent(window_);
    glUseProgram(0);
    glBindVertexArray(0);
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace tavixtest
