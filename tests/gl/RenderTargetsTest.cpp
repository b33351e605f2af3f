/*
 * Tests that createRenderTargets builds complete framebuffers with the expected attachments and
 * sizes, that a multisampled scene resolves into the screen-sized target, and that
 * renderTargetsProblem names the targets that fail. The three helpers each bind a framebuffer,
 * query it and bind 0 again, so the final binding checks hold only if the helpers and the code
 * under test both leave framebuffer 0 bound. Start-up prints one line to stdout, which the tests
 * capture either to compare it or to keep it out of the test output.
 */
#include "support/GlContext.h"

#include "game/RenderTargets.h"

#include <string>
#include <vector>

namespace {

using tavixtest::GlTest;

GLint boundFramebuffer()
{
    // Starts at -1 so that a query that writes nothing cannot pass for the default framebuffer 0.
    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

// Binds the given framebuffer because attachment queries read whichever framebuffer is bound, then
// restores framebuffer 0 for the callers' binding checks.
GLint attachedName(GLuint framebuffer, GLenum attachment)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return name;
}

// Completeness is checked on the bound framebuffer, so the same bind, query and unbind pattern is
// used.
GLenum status(GLuint framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum s = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return s;
}

TEST_F(GlTest, StartUpTargetsAreCompleteWithTheSecondColourAttached)
{
    // Creation prints to stdout; capturing it lets the exact line be compared below.
    testing::internal::CaptureStdout();
    RenderTargets t = createRenderTargets(96, 64);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(boundFramebuffer(), 0);
    // With pfb 5 and pdb 7, for example, the expected output is "pfb value: 5 pdb: 7\n".
    EXPECT_EQ(out, "pfb value: " + std::to_string(t.pfb) + " pdb: " + std::to_string(t.pdb) + "\n");
    // Every framebuffer that start-up builds must be complete, the multisampled one included.
    for (GLuint fb : {t.mfb, t.dfb, t.nfb, t.bloomfb, t.pfb})
        EXPECT_EQ(status(fb), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // Each screen-sized target owns two colour textures, and after start-up the second of each
    // pair is the one attached.
    EXPECT_EQ(attachedName(t.nfb, GL_COLOR_ATTACHMENT0), static_cast<GLint>(t.ncb2));
    EXPECT_EQ(attachedName(t.bloomfb, GL_COLOR_ATTACHMENT0), static_cast<GLint>(t.bloomcb2));
    EXPECT_EQ(attachedName(t.dfb, GL_COLOR_ATTACHMENT0), static_cast<GLint>(t.dcb2));
    EXPECT_EQ(attachedName(t.dfb, GL_DEPTH_ATTACHMENT), static_cast<GLint>(t.ddb));
    EXPECT_EQ(attachedName(t.pfb, GL_DEPTH_ATTACHMENT), static_cast<GLint>(t.pdb));
    EXPECT_EQ(attachedName(t.mfb, GL_DEPTH_STENCIL_ATTACHMENT), static_cast<GLint>(t.mrb));

    // GL_SAMPLES describes the bound draw framebuffer, so mfb must be bound for the query.
    glBindFramebuffer(GL_FRAMEBUFFER, t.mfb);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(samples, 4);

    GLint size = 0;
    glBindTexture(GL_TEXTURE_2D, t.ddb);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size);
    EXPECT_EQ(size, kShadowMapSize);
    // Cube map level parameters are read per face; any face gives the shared width.
    glBindTexture(GL_TEXTURE_CUBE_MAP, t.pdb);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &size);
    EXPECT_EQ(size, kShadowMapSize);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(GlTest, ResolveBlitCarriesTheMultisampledColour)
{
    RenderTargets t = createRenderTargets(32, 32);
    glBindFramebuffer(GL_FRAMEBUFFER, t.mfb);
    glClearColor(0.2f, 0.6f, 1.0f, 1.0f);
    // Drains errors left by the clear or by earlier calls, so the later error check judges the
    // blit alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }

    // Colour alone, as the game resolves: the scene's depth-stencil buffer
    // and the resolved target's depth texture differ in format, which GL
    // forbids for a depth blit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.mfb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.nfb);
    // On GL_FRAMEBUFFER this changes the draw framebuffer, so nfb's colour attachment is switched
    // from ncb2 to ncb1 before resolving into it.
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.ncb1, 0);
    glBlitFramebuffer(0, 0, 32, 32, 0, 0, 32, 32, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    std::vector<unsigned char> px(32 * 32 * 3);
    // Packing of 1 keeps the 3-byte pixels tightly in the buffer whatever the row width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, t.ncb1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Pixel 500 is row 15, column 20. The clear colour gives 0.2 * 255 = 51, 0.6 * 255 = 153 and
    // 1.0 * 255 = 255, with ±1 allowed for rounding.
    EXPECT_NEAR(px[3 * 500 + 0], 51, 1);
    EXPECT_NEAR(px[3 * 500 + 1], 153, 1);
    EXPECT_NEAR(px[3 * 500 + 2], 255, 1);
}

// The game stops at start-up rather than draw into targets that cannot hold a frame.
TEST_F(GlTest, TargetsThatCannotServeAFrameAreNamedWithWhatFailed)
{
    // Clears stale error flags, so the final check shows whether renderTargetsProblem consumed the
    // errors it caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    testing::internal::CaptureStdout();
    const RenderTargets sound = createRenderTargets(64, 48);
    // An empty string means the targets can hold a frame.
    EXPECT_EQ(renderTargetsProblem(sound), "");

    // Nothing to draw into: the three screen-sized targets are incomplete.
    const RenderTargets empty = createRenderTargets(0, 0);
    const std::string emptyProblem = renderTargetsProblem(empty);

    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // One texel wider than GL allows, so creating the storage raises GL_INVALID_VALUE, which the
    // problem text must name.
    const RenderTargets tooWide = createRenderTargets(largest + 1, 8);
    const std::string wideProblem = renderTargetsProblem(tooWide);
    testing::internal::GetCapturedStdout();

    const auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
    for (const std::string& problem : {emptyProblem, wideProblem}) {
        EXPECT_TRUE(has(problem, "the multisampled scene target is not complete (GL_FRAMEBUFFER_")) << problem;
        EXPECT_TRUE(has(problem, "the resolved scene target is not complete (GL_FRAMEBUFFER_")) << problem;
        EXPECT_TRUE(has(problem, "the bloom target is not complete (GL_FRAMEBUFFER_")) << problem;
        // The shadow targets take kShadowMapSize, not the screen size, so neither bad size may
        // blame them.
        EXPECT_FALSE(has(problem, "shadow")) << problem;
    }
    EXPECT_TRUE(has(wideProblem, "GL_INVALID_VALUE")) << wideProblem;
    // The flags were read.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(boundFramebuffer(), 0);
}

} // namespace
