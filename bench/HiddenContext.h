#pragma once

// The benchmarks that build game objects upload meshes, so they need an
// OpenGL context: a hidden 64 x 64 window, made current. Run them under Xvfb.

#include <GL/glew.h>
#include <GLFW/glfw3.h>

inline bool makeHiddenContext(const char* title)
{
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, title, nullptr, nullptr);
    if (!window)
        return false;
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK;
}
