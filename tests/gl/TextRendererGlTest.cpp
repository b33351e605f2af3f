#include "engine/TextRenderer.h"

#include "engine/Shader.h"

#include "support/GlContext.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 64;

std::string fontPath() {
    const std::string ours = std::string(TAVIX_SOURCE_DIR) + "/assets/fonts/robo.ttf";
    if (std::filesystem::exists(ours)) {
        return ours;
    }
    return "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
}

// Renders text into an offscreen RGBA target with the game's text program.
class TextRendererGl : public tavixtest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        const std::string dir = std::string(TAVIX_SOURCE_DIR) + "/assets/shaders/";
        shader = std::make_unique<Shader>(dir + "type_vert.glsl", dir + "type_frag.glsl", "");
        for (const char* name : {"textColor", "text", "projection"}) shader->addUniform(name);
        shader->setUniform("text", 0);
        shader->setUniform("projection", glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight)));

        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        clear();
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
    }

    static void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static std::vector<unsigned char> image() {
        std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static int litPixels(const std::vector<unsigned char>& pixels) {
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 0 ? 1 : 0;
        return lit;
    }

    std::vector<unsigned char> draw(TextRenderer& renderer, const std::string& text, float x, float scale) {
        clear();
        renderer.renderText(text, x, 16.0f, scale, glm::vec3(1.0f, 1.0f, 1.0f));
        return image();
    }

    std::unique_ptr<Shader> shader;
    GLuint fbo = 0;
    GLuint color = 0;
};

TEST_F(TextRendererGl, GlyphsLeavePixelsAndTheStateIsRestored) {
    TextRenderer renderer(fontPath(), 32, shader.get());
    EXPECT_EQ(renderer.getCharacters().size(), 128u);
    const auto pixels = draw(renderer, "Tavix 42", 4.0f, 1.0f);
    EXPECT_GT(litPixels(pixels), 50);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(TextRendererGl, UnknownCharacterAdvancesNothing) {
    TextRenderer renderer(fontPath(), 32, shader.get());
    const auto plain = draw(renderer, "AB", 10.0f, 1.0f);
    const auto withUnknown = draw(renderer, std::string("A\x80\xC3") + "B", 10.0f, 1.0f);
    EXPECT_EQ(plain, withUnknown);
    // Each character without a glyph is kept as an all-zero entry.
    ASSERT_EQ(renderer.getCharacters().size(), 130u);
    for (const char c : {'\x80', '\xC3'}) {
        const Character& empty = renderer.getCharacters().at(c);
        EXPECT_EQ(empty.textureId, 0u);
        EXPECT_EQ(empty.size, glm::ivec2(0));
        EXPECT_EQ(empty.bearing, glm::ivec2(0));
        EXPECT_EQ(empty.advance, 0u);
    }
}

TEST_F(TextRendererGl, SpaceAdvancesAndScaleZeroDrawsNothing) {
    TextRenderer renderer(fontPath(), 32, shader.get());
    EXPECT_NE(draw(renderer, "AB", 10.0f, 1.0f), draw(renderer, "A B", 10.0f, 1.0f));
    EXPECT_EQ(litPixels(draw(renderer, "Nothing here", 10.0f, 0.0f)), 0);
    EXPECT_EQ(litPixels(draw(renderer, "", 10.0f, 1.0f)), 0);
    // Pen moves by whole pixels times the scale: doubling the scale widens the text.
    auto count = [](const std::vector<unsigned char>& p) { return litPixels(p); };
    EXPECT_GT(count(draw(renderer, "ii", 4.0f, 2.0f)), count(draw(renderer, "ii", 4.0f, 1.0f)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextRendererGl, MissingFontPrintsItsLineAndDrawsNothing) {
    testing::internal::CaptureStdout();
    TextRenderer renderer("assets/fonts/no_such_font.ttf", 45, shader.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR::FREETYPE: Failed to load fonst\n");
    EXPECT_TRUE(renderer.getCharacters().empty());
    EXPECT_EQ(litPixels(draw(renderer, "Game Over", 10.0f, 1.0f)), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextRendererGl, DestructionReleasesTheGlyphTextures) {
    GLuint someTexture = 0;
    {
        TextRenderer renderer(fontPath(), 16, shader.get());
        someTexture = renderer.getCharacters().at('A').textureId;
        EXPECT_EQ(glIsTexture(someTexture), GL_TRUE);
    }
    EXPECT_EQ(glIsTexture(someTexture), GL_FALSE);
}

} // namespace
