/*
 * Compiles and links every shader program the game uses, reading the sources from assets/shaders
 * relative to the working directory. For each program it checks that the sources still use every
 * uniform the game sets. For the two lit programs, it also checks where their Lights block is
 * bound and how large it is. Compile logs collect into a string that is printed only when a check
 * fails.
 */
#include "support/GlContext.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tavixtest::GlTest;

// A missing file yields an empty string, which then fails to compile and lands in the log rather
// than stopping the test.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the shader even when compilation failed, so the link still runs and its failure is
// reported together with the compile log.
GLuint compile(GLenum kind, const std::string& path, std::string& log)
{
    std::string source = readFile("assets/shaders/" + path);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Longer logs are cut at the buffer's 4096 bytes.
        char buffer[4096] = {};
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log += path + ": " + buffer;
    }
    return shader;
}

struct ProgramCase {
    const char* vertex;
    const char* fragment;
    // Empty when the program has no geometry stage.
    const char* geometry;
    // Uniforms the game sets on this program, which the sources must use.
    std::vector<const char*> uniforms;
};

// The first two entries must stay the lit programs, because the light block test takes them by
// position.
const ProgramCase kPrograms[] = {
    {"phong_vert.glsl", "phong_frag.glsl", "",
     {"material.coeff", "material.diffuseColor", "material.shininess", "material.diffuseTxt", "material.normalTxt",
      "material.useDiffTxt", "material.useNormTxt", "material.uvScaling", "numLights", "lightVP[0]", "shadowMap",
      "shadowCube", "farPlane", "model", "viewProj", "viewPos"}},
    {"phong_instancing_vert.glsl", "phong_instancing_frag.glsl", "",
     {"material.coeff", "material.shininess", "material.diffuseTxt", "material.specularTxt", "material.useDiffTxt",
      "material.useSpecTxt", "material.uvScaling", "numLights", "viewPos", "viewProj"}},
    {"screen_vert.glsl", "screen_frag.glsl", "", {"text"}},
    {"screen_vert.glsl", "blur_frag.glsl", "", {"text", "dir", "amount"}},
    {"shadow_simple_vert.glsl", "shadow_simple_frag.glsl", "", {"model", "viewProj"}},
    {"shadow_cube_vert.glsl", "shadow_cube_frag.glsl", "shadow_cube_geo.glsl",
     {"shadowMatrices[0]", "shadowMatrices[5]", "lightPos", "farPlane", "model"}},
    {"type_vert.glsl", "type_frag.glsl", "", {"textColor", "text", "projection"}},
    {"screen_vert.glsl", "filter_frag.glsl", "", {"threshold"}},
    {"screen_vert.glsl", "bloom_frag.glsl", "", {"exposure", "scene", "bloomBlur"}},
};

TEST_F(GlTest, EveryProgramLinksAndUsesTheUniformsTheGameSets)
{
    for (const ProgramCase& c : kPrograms) {
        SCOPED_TRACE(c.fragment);
        std::string log;
        GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, c.vertex, log));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, c.fragment, log));
        // An empty geometry path means a two-stage program.
        if (*c.geometry)
            glAttachShader(program, compile(GL_GEOMETRY_SHADER, c.geometry, log));
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked) << log;
        EXPECT_EQ(log, "");
        for (const char* name : c.uniforms)
            EXPECT_NE(glGetUniformLocation(program, name), -1) << name;
        glDeleteProgram(program);
    }
}

TEST_F(GlTest, LitProgramsReadTheLightBlockFromBindingThree)
{
    // The two phong programs from the table.
    for (const ProgramCase& c : {kPrograms[0], kPrograms[1]}) {
        std::string log;
        GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, c.vertex, log));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, c.fragment, log));
        glLinkProgram(program);
        GLuint block = glGetUniformBlockIndex(program, "Lights");
        // An ASSERT ends the whole test here, so the remaining program is not checked.
        ASSERT_NE(block, GL_INVALID_INDEX) << c.fragment;
        GLint binding = -1, size = 0;
        glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_BINDING, &binding);
        glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        // Nothing here calls glUniformBlockBinding, so binding 3 must come from the shader source
        // itself.
        EXPECT_EQ(binding, 3);
        EXPECT_EQ(size, 96);
        glDeleteProgram(program);
    }
}

} // namespace
