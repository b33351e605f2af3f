/*
 * Tests the framework layer's GL setup and its shader class. frameworkInit builds a built-in
 * program only when no program is bound, uploads a check mesh into a vertex array with position
 * and index buffers, and frameworkCleanup deletes what it built. FrameworkShader tests cover
 * linking, the cached uniform lookup (missing names included), and the process exit on unreadable
 * or broken shader files. The fixture's TearDown makes the shared window current again and calls
 * cleanup, so each test starts with nothing built.
 */
#include "framework/Framework.h"
#include "framework/FrameworkShader.h"

#include "support/GlCalls.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class FrameworkTest : public tavixtest::GlTest {
protected:
    void TearDown() override {
        // A test may leave no context current, and cleanup needs one to delete its objects.
        glfwMakeContextCurrent(window());
        frameworkCleanup();
    }

    static GLint currentProgram() {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }
};

TEST_F(FrameworkTest, WithoutAContextNothingIsBuilt) {
    // Cleanup runs first so that `before` records the state with no framework objects built.
    frameworkCleanup();
    const TeapotBuffers before = getTeapotBuffers();
    // The log records GL calls; callsWithoutContext lists any made while no context was current,
    // and none are expected.
    const tavixtest::GlCallLog calls;
    glfwMakeContextCurrent(nullptr);
    CaptureStdout();
    const bool ready = frameworkInit();
    // The message is the only output init gives when it finds no current context.
    EXPECT_EQ(GetCapturedStdout(), "No context available. Exiting.\n");
    // The context is made current again before any GL query below.
    glfwMakeContextCurrent(window());
    EXPECT_FALSE(ready);
    EXPECT_EQ(calls.callsWithoutContext(), std::vector<std::string>{});
    EXPECT_EQ(getDefaultProgram(), 0u);
    const TeapotBuffers after = getTeapotBuffers();
    // Unchanged names show that the failed init created no buffers or vertex array.
    EXPECT_EQ(after.vao, before.vao);
    EXPECT_EQ(after.vbo, before.vbo);
    EXPECT_EQ(after.ebo, before.ebo);
}

TEST_F(FrameworkTest, FreshContextGetsTheBuiltInProgramAndTheCheckMesh) {
    // Unbinding first makes init find no program, so it builds and binds its own.
    glUseProgram(0);
    ASSERT_TRUE(frameworkInit());
    ASSERT_NE(getDefaultProgram(), 0u);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(getDefaultProgram()));

    const TeapotBuffers mesh = getTeapotBuffers();
    // The check mesh has 1728 indices over 512 positions, read back below.
    EXPECT_EQ(mesh.indexCount, 1728);
    // The vertex array keeps its index buffer; the position buffer stays bound.
    GLint elementBuffer = 0;
    glGetVertexArrayiv(mesh.vao, GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(elementBuffer, static_cast<GLint>(mesh.ebo));
    GLint arrayBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    EXPECT_EQ(arrayBuffer, static_cast<GLint>(mesh.vbo));

    std::vector<glm::vec3> uploaded(512);
    // The buffer contents are read back and compared with the framework's source arrays, so the
    // upload must be exact.
    glGetNamedBufferSubData(mesh.vbo, 0, 512 * sizeof(glm::vec3), uploaded.data());
    EXPECT_EQ(uploaded, teapotPositions());
    std::vector<GLuint> indices(1728);
    glGetNamedBufferSubData(mesh.ebo, 0, 1728 * sizeof(GLuint), indices.data());
    EXPECT_EQ(indices, teapotIndices());

    frameworkCleanup();
    // Cleanup also unbinds its program and resets the default program name to 0.
    EXPECT_EQ(currentProgram(), 0);
    EXPECT_EQ(getDefaultProgram(), 0u);
    EXPECT_FALSE(glIsBuffer(mesh.vbo));
    EXPECT_FALSE(glIsVertexArray(mesh.vao));
}

TEST_F(FrameworkTest, BoundProgramIsKeptAndTheMeshStillBuilt) {
    FrameworkShader own;
    // A program bound before init is left in place: init builds no default but still uploads the
    // mesh.
    own.use();
    ASSERT_TRUE(frameworkInit());
    EXPECT_EQ(getDefaultProgram(), 0u);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(own.getProgram()));
    EXPECT_EQ(getTeapotBuffers().indexCount, 1728);
}

TEST_F(FrameworkTest, CheckMeshDrawsWithTheBuiltInProgram) {
    glUseProgram(0);
    ASSERT_TRUE(frameworkInit());
    drawTeapot();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint vao = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    // Drawing leaves no vertex array bound.
    EXPECT_EQ(vao, 0);
}

class FrameworkShaderTest : public tavixtest::GlTest {};

TEST_F(FrameworkShaderTest, BuiltInProgramLinksAndDestructionUnbindsIt) {
    GLint program = 0;
    {
        FrameworkShader shader;
        shader.use();
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, static_cast<GLint>(shader.getProgram()));
        GLint linked = GL_FALSE;
        glGetProgramiv(shader.getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST_F(FrameworkShaderTest, LocationsAreCachedAlsoWhenMissing) {
    FrameworkShader shader;
    shader.use();
    const GLint color = shader.getUniformLocation("fragColor");
    EXPECT_NE(color, -1);
    // The missing name is asked for twice; it is cached with -1 on the first lookup and not added
    // again.
    EXPECT_EQ(shader.getUniformLocation("noSuchUniform"), -1);
    EXPECT_EQ(shader.getUniformLocation("noSuchUniform"), -1);
    EXPECT_EQ(shader.getUniformLocation("fragColor"), color);
    // Two entries: fragColor and the missing name.
    EXPECT_EQ(shader.cachedUniformCount(), 2u);

    shader.setUniform("fragColor", glm::vec3(0.0f, 1.0f, 0.5f));
    glm::vec3 value(0.0f);
    glGetUniformfv(shader.getProgram(), color, &value.x);
    EXPECT_EQ(value, glm::vec3(0.0f, 1.0f, 0.5f));
    // Location -1 returns before any GL call, so no error is raised.
    shader.setUniform(-1, 3.0f); // no call, so no error
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameworkShaderTest, ArrayMemberNamesUseTheCacheOnlyForVectors) {
    FrameworkShader shader;
    shader.use();
    // A scalar array member is set without a cache entry, while the vec3 member below adds one.
    shader.setUniformArr("lights", 0, "intensity", 2.0f);
    EXPECT_EQ(shader.cachedUniformCount(), 0u);
    shader.setUniformArr("lights", 2, "color", glm::vec3(1.0f));
    EXPECT_EQ(shader.cachedUniformCount(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Build failures end the process: each runs in a child of its own.
class FrameworkShaderDeathTest : public tavixtest::GlTest {
protected:
    void SetUp() override {
        // The threadsafe style re-runs the test binary for each death test instead of forking, so
        // the child builds its own GL context in SetUp.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        tavixtest::GlTest::SetUp();
    }
};

TEST_F(FrameworkShaderDeathTest, MissingFileIsFatal) {
    // EXPECT_EXIT matches its pattern against stderr, so the child first points stdout, where the
    // message is printed, at stderr; shader names are looked up under assets/shader/.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            FrameworkShader shader("nowhere.vert", "nowhere.frag");
        },
        ::testing::ExitedWithCode(1), "Couldn't open shader file: assets/shader/nowhere.vert\n");
}

TEST_F(FrameworkShaderDeathTest, CompileErrorIsFatal) {
    // The temporary tree mirrors assets/shader so that the relative path resolves once the child
    // changes into it.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavix-framework-shader";
    std::filesystem::create_directories(dir / "assets/shader");
    // Only the vertex file is written: the expected message shows it is compiled and fails before
    // the missing fragment file matters.
    std::ofstream(dir / "assets/shader/bad.vert") << "#version 330 core\nvoid main() { nonsense; }\n";
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            if (chdir(dir.c_str()) == 0) {
                FrameworkShader shader("bad.vert", "bad.frag");
            }
        },
        ::testing::ExitedWithCode(1), "Failed to compile shader: bad.vert\n");
    // The parent removes the tree after the child has exited.
    std::filesystem::remove_all(dir);
}

// Valid code followed by a zero byte: the driver would compile the code alone.
TEST_F(FrameworkShaderDeathTest, ZeroByteInTheFileIsFatal) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavix-framework-shader-zero";
    std::filesystem::create_directories(dir / "assets/shader");
    // Binary mode writes the zero byte and the text after it exactly as given.
    std::ofstream(dir / "assets/shader/zero.vert", std::ios::binary)
        << "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n" << std::string(1, '\0') << "nonsense\n";
    std::ofstream(dir / "assets/shader/zero.frag")
        << "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    // The pattern is a regular expression, so the parentheses in the message are escaped.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            if (chdir(dir.c_str()) == 0) {
                FrameworkShader shader("zero.vert", "zero.frag");
            }
        },
        ::testing::ExitedWithCode(1),
        "Couldn't open shader file: assets/shader/zero.vert "
        "\\(it holds a zero byte, which no shader source holds\\)\n");
    std::filesystem::remove_all(dir);
}

} // namespace
