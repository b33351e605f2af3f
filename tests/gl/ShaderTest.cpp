/*
 * Tests the engine's Shader class: uniform locations are looked up and sent only for names
 * registered with addUniform, while any setUniform call binds the program. Every live Shader sits
 * in a class-wide registry in order of creation. setUniformToAll and addUniformToAll walk that
 * registry, and a destroyed Shader leaves it. The remaining tests cover the optional geometry
 * stage and how missing files, compile errors, zero bytes and control bytes in logs are reported
 * on stdout. Tests that provoke GL errors drain the error flags at the end so that later tests
 * start clean.
 */
#include "engine/Shader.h"
#include "framework/DataFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// TAVIX_TEST_DATA_DIR is a build-time definition that points at the test shader sources.
const std::string dataDir = std::string(TAVIX_TEST_DATA_DIR) + "/shaders/";

class ShaderTest : public tavixtest::GlTest {
protected:
    // Each call makes a new Shader, which joins the registry until its pointer is destroyed.
    static std::unique_ptr<Shader> valueProgram() {
        return std::make_unique<Shader>(dataDir + "value_vert.glsl", dataDir + "value_frag.glsl");
    }

    static GLint currentProgram() {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }

    // If the name has no location, the query fails and writes nothing, so the -1 start value shows
    // through.
    static float uniformValue(const Shader& shader, const char* name) {
        float value = -1.0f;
        glGetUniformfv(shader.getProgram(), glGetUniformLocation(shader.getProgram(), name), &value);
        return value;
    }
};

TEST_F(ShaderTest, OnlyRegisteredNamesAreSent) {
    const auto shader = valueProgram();
    shader->setUniform("value", 4.0f);
    // A freshly linked program holds 0 in every uniform, so 0 proves the unregistered set was
    // dropped.
    EXPECT_EQ(uniformValue(*shader, "value"), 0.0f);
    EXPECT_FALSE(shader->hasUniform("value"));

    shader->addUniform("value");
    shader->setUniform("value", 4.0f);
    EXPECT_EQ(uniformValue(*shader, "value"), 4.0f);

    shader->addUniform("tint");
    shader->setUniform("tint", glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
    glm::vec4 tint(0.0f);
    // Reads into the vector through its first component, which relies on glm storing the four
    // floats contiguously.
    glGetUniformfv(shader->getProgram(), shader->getUniformLocation("tint"), &tint.x);
    EXPECT_EQ(tint, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));

    shader->addUniform("lookup");
    glm::mat4 m(1.0f);
    // Setting column 1 makes the matrix asymmetric, so a transposed upload would fail the
    // comparison.
    m[1] = glm::vec4(1, 2, 3, 4);
    shader->setUniformMatrix("lookup", m);
    glm::mat4 read(0.0f);
    glGetUniformfv(shader->getProgram(), shader->getUniformLocation("lookup"), &read[0][0]);
    EXPECT_EQ(read, m);
}

TEST_F(ShaderTest, SettingAnyNameBindsTheProgram) {
    const auto shader = valueProgram();
    // Unbinding first proves that the binding comes from setUniform, even for a name that was
    // never registered.
    glUseProgram(0);
    shader->setUniform("neverRegistered", 1);
    EXPECT_EQ(currentProgram(), static_cast<GLint>(shader->getProgram()));
}

TEST_F(ShaderTest, UndeclaredNameIsStoredAsMinusOneAndHarmless) {
    const auto shader = valueProgram();
    shader->addUniform("notInTheSource");
    EXPECT_TRUE(shader->hasUniform("notInTheSource"));
    EXPECT_EQ(shader->getUniformLocation("notInTheSource"), -1);
    shader->setUniform("notInTheSource", glm::vec3(1.0f));
    // GL ignores uniform calls at location -1 without raising an error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderTest, ClassWideSettersReachOnlyProgramsThatRegistered) {
    const auto first = valueProgram();
    const auto second = valueProgram();
    const auto third = valueProgram();
    first->addUniform("value");
    third->addUniform("value");
    Shader::setUniformToAll("value", 2.5f);
    EXPECT_EQ(uniformValue(*first, "value"), 2.5f);
    // The second program never registered the name, so it keeps the default 0.
    EXPECT_EQ(uniformValue(*second, "value"), 0.0f);
    EXPECT_EQ(uniformValue(*third, "value"), 2.5f);
    // setUniformToAll binds each program in registry order, which leaves the newest one bound.
    EXPECT_EQ(currentProgram(), static_cast<GLint>(Shader::getRegistry().back()->getProgram()));

    Shader::addUniformToAll("tint");
    // addUniformToAll registers the name on every shader, including the one that skipped "value".
    EXPECT_TRUE(second->hasUniform("tint"));
    EXPECT_EQ(currentProgram(), static_cast<GLint>(third->getProgram()));
}

TEST_F(ShaderTest, DestroyedProgramLeavesTheRegistry) {
    const std::size_t before = Shader::getRegistry().size();
    auto kept = valueProgram();
    {
        const auto gone = valueProgram();
        // Each construction appends, so the newest shader is at the back.
        EXPECT_EQ(Shader::getRegistry().size(), before + 2);
        EXPECT_EQ(Shader::getRegistry().back(), gone.get());
    }
    EXPECT_EQ(Shader::getRegistry().size(), before + 1);
    EXPECT_EQ(Shader::getRegistry().back(), kept.get());
    kept->addUniform("value");
    // Must reach only the surviving shader; the destroyed one is no longer in the registry.
    Shader::setUniformToAll("value", 1.5f);
    EXPECT_EQ(uniformValue(*kept, "value"), 1.5f);
}

TEST_F(ShaderTest, GeometryStageOnlyWithAPath) {
    // An empty geometry path leaves two attached shaders, while a real path adds a third stage
    // that must still link.
    const Shader twoStages(dataDir + "value_vert.glsl", dataDir + "value_frag.glsl", "");
    const Shader threeStages(dataDir + "value_vert.glsl", dataDir + "value_frag.glsl", dataDir + "layers_geo.glsl");
    GLint count = 0;
    glGetProgramiv(twoStages.getProgram(), GL_ATTACHED_SHADERS, &count);
    EXPECT_EQ(count, 2);
    glGetProgramiv(threeStages.getProgram(), GL_ATTACHED_SHADERS, &count);
    EXPECT_EQ(count, 3);
    GLint linked = GL_FALSE;
    glGetProgramiv(threeStages.getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}

TEST_F(ShaderTest, MissingFileIsReportedWithoutALineEnd) {
    CaptureStdout();
    const Shader broken(dataDir + "missing_vert.glsl", dataDir + "value_frag.glsl");
    const std::string output = GetCapturedStdout();
    const std::string message = "Error while reading file";
    // A match at position 0 means the output starts with the message.
    ASSERT_EQ(output.rfind(message, 0), 0u) << output;
    ASSERT_GT(output.size(), message.size());
    // The message continues on the same line instead of ending right after its fixed words.
    EXPECT_NE(output[message.size()], '\n');
    // The broken program stays registered and usable.
    EXPECT_EQ(Shader::getRegistry().back(), &broken);
}

TEST_F(ShaderTest, CompileErrorPrintsTheLogAndLinkingGoesOn) {
    CaptureStdout();
    Shader broken(dataDir + "value_vert.glsl", dataDir + "broken_frag.glsl");
    const std::string output = GetCapturedStdout();
    // The driver's log mentions the undeclared name, which shows the log was printed.
    EXPECT_NE(output.find("undeclared"), std::string::npos) << output;
    GLint count = 0;
    glGetProgramiv(broken.getProgram(), GL_ATTACHED_SHADERS, &count);
    // Both shaders stay attached and the link is still attempted despite the failed compile.
    EXPECT_EQ(count, 2);
    broken.addUniform("value");
    // The failed link leaves no active uniforms, so the registered name gets -1.
    EXPECT_EQ(broken.getUniformLocation("value"), -1);
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A zero byte ends no shader file: a file holding one is refused, and the
// valid code before the zero is not compiled on its own.
TEST_F(ShaderTest, ZeroByteAfterValidCodeRefusesTheFile) {
    const std::string path = ::testing::TempDir() + "zero_frag.glsl";
    {
        std::ifstream valid(dataDir + "value_frag.glsl", std::ios::binary);
        std::ofstream file(path, std::ios::binary);
        // std::string(1, '\0') is needed because a "\0" literal streamed as a C string would write
        // nothing.
        file << valid.rdbuf() << std::string(1, '\0') << "\nvoid unused() {}\n";
    }
    CaptureStdout();
    const Shader zero(dataDir + "value_vert.glsl", path);
    const std::string output = GetCapturedStdout();
    // Removed before the checks, so the temporary file goes even when a check fails.
    std::remove(path.c_str());
    EXPECT_NE(output.find("Error while reading file '" + path +
                          "': it holds a zero byte, which no shader source holds\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[Shader] Could not compile '" + path + "'\n"), std::string::npos) << output;
    GLint linked = GL_TRUE;
    glGetProgramiv(zero.getProgram(), GL_LINK_STATUS, &linked);
    // With the fragment source refused, the program lacks a fragment stage and cannot link.
    EXPECT_EQ(linked, GL_FALSE);
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A shader file can make the driver repeat any bytes in its log ("#error"):
// they are shown escaped, the log's own lines kept.
TEST_F(ShaderTest, CompileLogShowsTheShadersBytesEscaped) {
    const std::string path = ::testing::TempDir() + "escape_frag.glsl";
    {
        std::ofstream file(path, std::ios::binary);
        // The #error line carries escape and bell control bytes, which the driver repeats in its
        // compile log.
        file << "#version 430 core\n#error \x1b]0;x\x07\x1b[31m red\nout vec4 colour;\nvoid main() { colour = "
                "vec4(1.0); }\n";
    }
    CaptureStdout();
    const Shader broken(dataDir + "value_vert.glsl", path);
    const std::string output = GetCapturedStdout();
    std::remove(path.c_str());
    // Each control byte must appear written as a \x escape rather than raw.
    EXPECT_NE(output.find("\\x1b]0;x\\x07\\x1b[31m red"), std::string::npos) << output;
    EXPECT_NE(output.find("[Shader] Could not compile '" + path + "'\n"), std::string::npos) << output;
    // Looks for any control byte other than newline and tab, which the log may keep as its own
    // layout.
    const auto raw = std::find_if(output.begin(), output.end(), [](char c) {
        return c != '\n' && c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
    });
    EXPECT_EQ(raw, output.end()) << "a raw control byte in\n" << printableLog(output);
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace
