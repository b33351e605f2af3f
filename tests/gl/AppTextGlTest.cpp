/*
 * Checks two start-up pieces on a plain GL context without running the game: the screen quad and
 * the text renderer with its HUD projection.
 */
#include "game/App.h"

#include "engine/Shader.h"

#include "support/GlContext.h"

#include <gtest/gtest.h>

namespace {

using AppTextGl = tavixtest::GlTest;

TEST_F(AppTextGl, ScreenQuadCoversClipSpace) {
    // Counted before the app exists and again after its block ends, so the quad's GL buffers must
    // be freed when the app is destroyed.
    const int buffersBefore = Mesh::liveBufferCount();
    {
        App app;
        appCreateScreenQuad(app);
        ASSERT_NE(app.plane, nullptr);
        EXPECT_NE(app.plane->vao, 0u);
        EXPECT_EQ(app.plane->positions.front(), glm::vec3(-1, -1, 0));
        EXPECT_EQ(app.plane->positions.back(), glm::vec3(1, 1, 0));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(Mesh::liveBufferCount(), buffersBefore);
}

TEST_F(AppTextGl, TextRendererAndHudProjection) {
    App app;
    app.width = 1024;
    app.height = 768;
    const std::string dir = std::string(TAVIX_SOURCE_DIR) + "/assets/shaders/";
    app.freetype = std::make_unique<Shader>(dir + "type_vert.glsl", dir + "type_frag.glsl", "");
    // The uniforms are registered before the text renderer is created, because that step sends
    // `projection` to this program.
    for (const char* name : {"textColor", "text", "projection"}) app.freetype->addUniform(name);

    appCreateTextRenderer(app);
    ASSERT_NE(app.robotoTxt, nullptr);
    // One glyph is loaded for each of the 128 character codes.
    EXPECT_EQ(app.robotoTxt->getCharacters().size(), 128u);
    // The HUD's top-right pixel corner lands on the top-right of clip space.
    const glm::vec4 corner = app.projection * glm::vec4(1024, 768, 0, 1);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    const glm::vec4 origin = app.projection * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, -1.0f, 1e-6f);
    EXPECT_NEAR(origin.y, -1.0f, 1e-6f);

    GLfloat sent[16] = {};
    glGetUniformfv(app.freetype->getProgram(), app.freetype->getUniformLocation("projection"), sent);
    EXPECT_FLOAT_EQ(sent[0], app.projection[0][0]);
    // GL returns the matrix in column-major order, so element 13 is column 3, row 1: the y
    // translation.
    EXPECT_FLOAT_EQ(sent[13], app.projection[3][1]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
