/*
 * Tests Mesh's GPU upload through uploadMesh and uploadInstancedMesh: which buffers each fills,
 * how the vertex array's attributes are set, that repeated uploads reuse the same objects, and
 * that the objects go with the last shared_ptr. Mesh keeps static counts of live buffers and
 * vertex arrays, and tests compare them before and after. Other tests cover destruction with no
 * context or with another context current, and a draw that checks the quad fills the target. The
 * helpers read GL state by binding the object and then binding 0 again.
 */
#include "engine/Mesh.h"

#include "support/GlCalls.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using MeshGl = tavixtest::GlTest;

// Binds the buffer to GL_ARRAY_BUFFER to read its size and leaves that binding at 0.
GLint bufferSize(GLuint buffer) {
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Per-attribute state lives in the vertex array, so it must be bound while it is read.
GLint attribute(GLuint vao, GLuint location, GLenum what) {
    GLint value = -1;
    glBindVertexArray(vao);
    glGetVertexAttribiv(location, what, &value);
    glBindVertexArray(0);
    return value;
}

// The element buffer binding is also vertex array state, read while the array is bound.
GLint recordedElementBuffer(GLuint vao) {
    GLint value = -1;
    glBindVertexArray(vao);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    glBindVertexArray(0);
    return value;
}

TEST_F(MeshGl, UploadFillsOneBufferPerAttributeAndTheIndexBuffer) {
    const int buffersBefore = Mesh::liveBufferCount();
    const int arraysBefore = Mesh::liveVertexArrayCount();
    auto box = Mesh::createBox(1, 2, 3);
    uploadMesh(box);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Five buffers: position, normal, tangent, uv and index.
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore + 5);
    EXPECT_EQ(Mesh::liveVertexArrayCount(), arraysBefore + 1);
    EXPECT_NE(box->vao, 0u);
    EXPECT_EQ(box->instanceMatrixBuffer, 0u);

    // A box has 24 vertices, four per face; a vec3 takes 12 bytes and a vec2 takes 8.
    EXPECT_EQ(bufferSize(box->positionBuffer), 24 * 12);
    EXPECT_EQ(bufferSize(box->normalBuffer), 24 * 12);
    EXPECT_EQ(bufferSize(box->tangentBuffer), 24 * 12);
    EXPECT_EQ(bufferSize(box->uvBuffer), 24 * 8);
    EXPECT_EQ(recordedElementBuffer(box->vao), GLint(box->indexBuffer));

    // Locations 0 to 3 hold position, normal, uv and tangent, in that order.
    const GLuint expectedBuffer[4] = {box->positionBuffer, box->normalBuffer, box->uvBuffer, box->tangentBuffer};
    const GLint expectedSize[4] = {3, 3, 2, 3};
    for (GLuint location = 0; location < 4; ++location) {
        EXPECT_EQ(attribute(box->vao, location, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE) << location;
        EXPECT_EQ(attribute(box->vao, location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), GLint(expectedBuffer[location]));
        EXPECT_EQ(attribute(box->vao, location, GL_VERTEX_ATTRIB_ARRAY_SIZE), expectedSize[location]);
    }
    // The upload leaves no vertex array and no array buffer bound.
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(MeshGl, SharedMeshIsUploadedOnceAndReleasedWithItsLastHolder) {
    const int buffersBefore = Mesh::liveBufferCount();
    const int arraysBefore = Mesh::liveVertexArrayCount();
    std::vector<GLuint> names;
    {
        auto sphere = Mesh::createSphere(0.3f, 32, 32);
        uploadMesh(sphere);
        const GLuint vao = sphere->vao;
        names = {sphere->positionBuffer, sphere->normalBuffer, sphere->tangentBuffer, sphere->uvBuffer,
                 sphere->indexBuffer};
        // Ten objects sharing the mesh all upload it.
        for (int i = 0; i < 10; ++i) uploadMesh(sphere);
        // The ten later uploads change no names and create no new objects.
        EXPECT_EQ(sphere->vao, vao);
        EXPECT_EQ(sphere->positionBuffer, names[0]);
        EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore + 5);
        EXPECT_EQ(Mesh::liveVertexArrayCount(), arraysBefore + 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // When the last holder goes out of scope, the counts return to their start and each name is no
    // longer a buffer.
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore);
    EXPECT_EQ(Mesh::liveVertexArrayCount(), arraysBefore);
    for (GLuint name : names) EXPECT_EQ(glIsBuffer(name), GL_FALSE) << name;
}

TEST_F(MeshGl, InstancedUploadSetsDivisorsAndReleasesItsInstanceBuffers) {
    const int buffersBefore = Mesh::liveBufferCount();
    GLuint matrixBuffer = 0;
    {
        auto box = Mesh::createBox(1, 1, 1);
        uploadInstancedMesh(box);
        uploadInstancedMesh(box);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Two instanced uploads still add six buffers in all, and this path makes no tangent
        // buffer.
        EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore + 6);
        EXPECT_EQ(box->tangentBuffer, 0u);
        matrixBuffer = box->instanceMatrixBuffer;
        // 64 bytes is one mat4 and 12 bytes one vec3: room for a single instance.
        EXPECT_EQ(bufferSize(box->instanceMatrixBuffer), 64);
        EXPECT_EQ(bufferSize(box->instanceColorBuffer), 12);
        for (GLuint location = 0; location < 3; ++location) {
            // Locations 0 to 2 advance per vertex.
            EXPECT_EQ(attribute(box->vao, location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 0) << location;
        }
        // Locations 3 to 7 advance per instance: location 4's stride of 64 marks a matrix column,
        // and location 7's size of 3 marks the color.
        for (GLuint location = 3; location < 8; ++location) {
            EXPECT_EQ(attribute(box->vao, location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR), 1) << location;
            EXPECT_EQ(attribute(box->vao, location, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE) << location;
        }
        EXPECT_EQ(attribute(box->vao, 4, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 64);
        EXPECT_EQ(attribute(box->vao, 7, GL_VERTEX_ATTRIB_ARRAY_SIZE), 3);
    }
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore);
    EXPECT_EQ(glIsBuffer(matrixBuffer), GL_FALSE);
}

TEST_F(MeshGl, SwitchingUploadKindReleasesTheEarlierObjects) {
    const int buffersBefore = Mesh::liveBufferCount();
    const int arraysBefore = Mesh::liveVertexArrayCount();
    auto quad = Mesh::createQuad(2, 2);
    uploadMesh(quad);
    // Switching to the instanced upload frees the tangent buffer, and switching back frees the
    // instance matrix buffer, so no objects from the earlier kind stay alive.
    uploadInstancedMesh(quad);
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore + 6);
    EXPECT_EQ(Mesh::liveVertexArrayCount(), arraysBefore + 1);
    EXPECT_EQ(quad->tangentBuffer, 0u);
    uploadMesh(quad);
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore + 5);
    EXPECT_EQ(quad->instanceMatrixBuffer, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshGl, EmptyMeshUploadsAndDestroysWithoutErrors) {
    // A missing file gives an empty mesh; both upload and destruction must then run without a GL
    // error.
    auto empty = Mesh::loadObj("assets/objects/no_such_model.obj");
    EXPECT_TRUE(empty->positions.empty());
    uploadMesh(empty);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    empty.reset();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshGl, DestroyingWithoutACurrentContextSkipsGl) {
    const int buffersBefore = Mesh::liveBufferCount();
    auto box = Mesh::createBox(1, 1, 1);
    auto ball = Mesh::createSphere(0.3f, 8, 8);
    uploadMesh(box);
    uploadInstancedMesh(ball);

    tavixtest::GlCallLog calls;
    glfwMakeContextCurrent(nullptr);
    box.reset(); // must not call into GL
    glfwMakeContextCurrent(window());
    EXPECT_EQ(calls.callsWithoutContext(), std::vector<std::string>{});
    // The box's five buffers leave the live count even though no delete call was made; the ball's
    // six remain.
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore + 6);

    // With its context current a mesh does release its objects, and the log
    // sees those calls.
    ball.reset();
    // With the context current, the ball's buffers and vertex array are deleted.
    EXPECT_EQ(calls.countWithContext("glDeleteBuffers"), 6);
    EXPECT_EQ(calls.countWithContext("glDeleteVertexArrays"), 1);
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore);
}

TEST_F(MeshGl, DestroyingWhileAnotherContextIsCurrentLeavesThatContextAlone) {
    auto box = Mesh::createBox(1, 1, 1);
    uploadMesh(box);
    const GLuint name = box->positionBuffer;

    // A hidden window gives a second context that shares nothing with the test context.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* other = glfwCreateWindow(16, 16, "other", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    glfwMakeContextCurrent(other);
    // Make sure the other context holds a live buffer with the same name.
    std::vector<GLuint> names(name + 1, 0);
    glGenBuffers(GLsizei(names.size()), names.data());
    for (GLuint n : names) {
        glBindBuffer(GL_ARRAY_BUFFER, n);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ASSERT_EQ(glIsBuffer(name), GL_TRUE);
    // The box goes while the other context is current; that context's buffer with the same name
    // must survive.
    box.reset();
    EXPECT_EQ(glIsBuffer(name), GL_TRUE);
    glDeleteBuffers(GLsizei(names.size()), names.data());
    glfwMakeContextCurrent(window());
    glfwDestroyWindow(other);
    // The test context is made current again after the other window is destroyed.
    glfwMakeContextCurrent(window());

    // A mesh from the other context uploads anew when it is used in this one.
    auto quad = Mesh::createQuad(2, 2);
    uploadMesh(quad);
    EXPECT_EQ(glIsVertexArray(quad->vao), GL_TRUE);
}

TEST_F(MeshGl, FullScreenQuadCoversTheTarget) {
    // A minimal program reading location 0 only.
    const char* vs = "#version 430 core\nlayout(location=0) in vec3 p;\nvoid main(){gl_Position=vec4(p,1.0);}\n";
    const char* fs = "#version 430 core\nout vec4 c;\nvoid main(){c=vec4(1.0);}\n";
    const GLuint program = glCreateProgram();
    // Each shader is attached and then deleted; the program keeps it until the program itself is
    // deleted.
    for (auto [kind, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, std::pair{GLenum(GL_FRAGMENT_SHADER), fs}}) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);

    // A 16x16 RGBA8 renderbuffer is the draw target, so every pixel can be counted.
    GLuint fbo = 0;
    GLuint color = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // With depth testing and culling off, only the quad's coverage decides which pixels are lit.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    auto quad = Mesh::createQuad(2, 2);
    uploadMesh(quad);
    // Uploading twice checks that the repeated upload still leaves a drawable vertex array.
    uploadMesh(quad);
    glUseProgram(program);
    glBindVertexArray(quad->vao);
    // A 2x2 quad spans -1 to 1 in x and y, so positions read at location 0 cover the whole clip
    // space.
    glDrawElements(GL_TRIANGLES, GLsizei(quad->indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);

    std::vector<unsigned char> pixels(16 * 16 * 4);
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    // Pixels are four bytes apart; a red value of 255 marks a lit pixel.
    for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] == 255 ? 1 : 0;
    EXPECT_EQ(lit, 16 * 16);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The default framebuffer is bound again before the test's own objects are deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteProgram(program);
}

} // namespace
