/*
 * Runs the whole game on a hidden window and checks what one frame does to GL. The game calls the
 * global `renderPassMarker` hook, which is pointed at `recordPass`, so the names of each frame's
 * render passes are collected in `passes`. That list is cleared at the start of every `frame()`.
 * One test swaps `glBlitFramebuffer` for `watchedBlit`, which records the formats bound on both
 * sides of each blit and the GL error it raised. Other tests read uniform values and texture
 * contents straight back from GL. Frames here last 1/64 s of scripted time.
 */
#include "game/App.h"

#include "engine/Input.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "game/GameState.h"
#include "game/Object3D.h"
#include "game/SceneManager.h"

#include "support/GlCalls.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Render pass names of the current frame, in the order the game marked them.
std::vector<std::string> passes;

void recordPass(const char* name)
{
    passes.emplace_back(name);
}

// The format of a framebuffer's depth and stencil, or of its colour
// attachment 0, as far as a blit between two framebuffers cares.
struct BufferFormat {
    GLint bits[4] = {0, 0, 0, 0}; // depth and stencil, or red to alpha
    GLint type = GL_NONE;         // component type of depth or colour

    bool operator==(const BufferFormat& o) const
    {
        return std::equal(bits, bits + 4, o.bits) && type == o.type;
    }
};

// Lets gtest print a BufferFormat when an equality check on two formats fails.
std::ostream& operator<<(std::ostream& out, const BufferFormat& f)
{
    return out << "bits " << f.bits[0] << "/" << f.bits[1] << "/" << f.bits[2] << "/" << f.bits[3] << " type 0x"
               << std::hex << f.type << std::dec;
}

// Reads one parameter of a framebuffer attachment. It returns 0 if GL writes nothing.
GLint attachmentParameter(GLenum target, GLenum attachment, GLenum name)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(target, attachment, name, &value);
    return value;
}

bool attached(GLenum target, GLenum attachment)
{
    // An object type of GL_NONE means nothing is attached at that point.
    return attachmentParameter(target, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE;
}

// bits[0] holds the depth size and bits[1] the stencil size. Either stays 0 when that attachment
// is absent, so two framebuffers without depth or stencil compare equal.
BufferFormat depthStencilFormat(GLenum target)
{
    BufferFormat f;
    if (attached(target, GL_DEPTH_ATTACHMENT)) {
        f.bits[0] = attachmentParameter(target, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
        f.type = attachmentParameter(target, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE);
    }
    if (attached(target, GL_STENCIL_ATTACHMENT))
        f.bits[1] = attachmentParameter(target, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    return f;
}

// Colour sizes of attachment 0 in red, green, blue, alpha order. All stay 0 when nothing is
// attached there.
BufferFormat colourFormat(GLenum target)
{
    BufferFormat f;
    const GLenum sizes[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                             GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    if (attached(target, GL_COLOR_ATTACHMENT0)) {
        for (int i = 0; i < 4; ++i)
            f.bits[i] = attachmentParameter(target, GL_COLOR_ATTACHMENT0, sizes[i]);
        f.type = attachmentParameter(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE);
    }
    return f;
}

// What a blit of the game found bound, and what GL made of it.
struct Blit {
    GLbitfield mask;
    GLint readSamples;
    BufferFormat readDepth, drawDepth, readColour, drawColour;
    GLenum error;
};

std::vector<Blit> blits;
PFNGLBLITFRAMEBUFFERPROC realBlit = nullptr;

// Reads the state bound at the moment of the call before forwarding it, so each record shows
// exactly what the game's own blit saw.
void GLAPIENTRY watchedBlit(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                            GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)
{
    Blit blit{};
    blit.mask = mask;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // Read through the binding's name because GL_SAMPLES belongs to the framebuffer object, not to
    // an attachment.
    glGetNamedFramebufferParameteriv(readFramebuffer, GL_SAMPLES, &blit.readSamples);
    blit.readDepth = depthStencilFormat(GL_READ_FRAMEBUFFER);
    blit.drawDepth = depthStencilFormat(GL_DRAW_FRAMEBUFFER);
    blit.readColour = colourFormat(GL_READ_FRAMEBUFFER);
    blit.drawColour = colourFormat(GL_DRAW_FRAMEBUFFER);
    // Empties the error queue first, so the error read after the real call can only come from the
    // blit itself.
    while (glGetError() != GL_NO_ERROR) {
    }
    realBlit(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
    blit.error = glGetError();
    blits.push_back(blit);
}

// Reads a texture's level 0 back as tightly packed RGB bytes, width * height * 3 in all.
std::vector<unsigned char> readImage(GLuint texture, int width, int height)
{
    std::vector<unsigned char> px(static_cast<size_t>(width) * height * 3);
    // With an alignment of 1, rows whose byte length is not a multiple of 4 are not padded, so the
    // buffer size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

// The whole game on a hidden window, frame by frame, recording the render
// passes each frame issues.
class AppRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.visibleWindow = false;
        app.clock = [this] { return now; };
        app.pollEvents = [this] {
            if (events)
                events();
            events = nullptr;
        };
        testing::internal::CaptureStdout();
        ASSERT_EQ(appStartup(app), 0);
        // Installed after start-up, so only frames are recorded.
        renderPassMarker = recordPass;
    }
    void TearDown() override
    {
        // Unhooked before shutdown, so nothing reaches the file-global list once the test has
        // finished.
        renderPassMarker = nullptr;
        if (app.window)
            appShutdown(app);
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << log;
        Input::reset();
        Time::setTimeScale(1.0f);
    }

    bool frame(int key = 0)
    {
        if (key)
            events = [key] { Input::keyCallback(nullptr, key, 0, GLFW_PRESS, 0); };
        now += 1.0 / 64.0;
        // Cleared before the frame so that `passes` holds only this frame's markers.
        passes.clear();
        return appFrame(app);
    }

    App app;
    double now = 0.0;
    std::function<void()> events;
};

TEST_F(AppRender, FrameRunsEveryPassInOrderAndHandsTheWindowBack)
{
    Camera* camera = app.sceneManager->getScene()->getActiveCamera();
    ASSERT_TRUE(frame());
    const std::vector<std::string> expected = {"update", "directional shadow", "point shadow", "scene", "resolve", "bright", "bloom blur",
                                               "bloom combine", "end-screen blur", "hud", "to window"};
    // One frame issues all eleven passes in exactly this order.
    EXPECT_EQ(passes, expected);

    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    // After the frame the default framebuffer is bound again, depth testing is off, blending is
    // on, no override program is left set and the game's camera is active again.
    EXPECT_EQ(fb, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(overrideShader, nullptr);
    EXPECT_EQ(app.sceneManager->getScene()->getActiveCamera(), camera);
}

// A blit that breaks a rule of GL is dropped whole, colour included, with
// GL_INVALID_OPERATION: a depth or stencil copy needs the same depth and
// stencil format on both sides, and a resolve of a multisampled image the
// same colour format. Mesa lets some mismatches through that stricter
// drivers refuse, so the formats are compared here, not only the error.
TEST_F(AppRender, EveryBlitOfAFrameIsValidByTheGlRules)
{
    // Debug output must be on for this check to be meaningful.
    ASSERT_TRUE(glIsEnabled(GL_DEBUG_OUTPUT));
    blits.clear();
    {
        // Swaps the GL entry point only for this block. `original()` keeps the real function so
        // `watchedBlit` can forward to it.
        const tavixtest::ReplaceGlEntry blit(glBlitFramebuffer, &watchedBlit);
        realBlit = blit.original();
        ASSERT_TRUE(frame());
    }
    // One frame of the game performs exactly two blits.
    ASSERT_EQ(blits.size(), 2u);
    for (size_t i = 0; i < blits.size(); ++i) {
        SCOPED_TRACE("blit " + std::to_string(i));
        const Blit& b = blits[i];
        EXPECT_EQ(b.error, static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(b.mask & GL_COLOR_BUFFER_BIT);
        if (b.mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) {
            EXPECT_EQ(b.readDepth, b.drawDepth) << "depth and stencil formats of the two sides";
        }
        // A read side with more than 0 samples is multisampled, so this blit is a resolve.
        if (b.readSamples > 0) {
            EXPECT_EQ(b.readColour, b.drawColour) << "colour formats of a resolve";
        }
    }
}

TEST_F(AppRender, EachLevelsThresholdReachesTheBrightPass)
{
    // The bright-pass threshold expected on each of levels 1 to 6, in order.
    const std::vector<glm::vec3> thresholds = {{10, -8, -8}, {10, -8, -8}, {-8, 10, -8},
                                               {10, -8, -8}, {10, -8, -8}, {-7, 10, -7}};
    for (size_t level = 0; level < thresholds.size(); ++level) {
        // Labels failures with the 1-based level number.
        SCOPED_TRACE(level + 1);
        if (level > 0) {
            // The level key takes effect on the frame after its poll, so one more plain frame
            // follows before the uniform is read.
            ASSERT_TRUE(frame(GLFW_KEY_RIGHT));
        }
        ASSERT_TRUE(frame());
        GLuint program = app.filter->getProgram();
        float sent[3] = {};
        // Reads the value the game actually sent to the program, not a copy held on the app side.
        glGetUniformfv(program, glGetUniformLocation(program, "threshold"), sent);
        EXPECT_FLOAT_EQ(sent[0], thresholds[level].x);
        EXPECT_FLOAT_EQ(sent[1], thresholds[level].y);
        EXPECT_FLOAT_EQ(sent[2], thresholds[level].z);
    }
}

TEST_F(AppRender, SpaceOnTheClosingScreenEndsWithoutRenderingThatFrame)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(frame(GLFW_KEY_RIGHT));
    ASSERT_TRUE(frame());
    ASSERT_EQ(app.sceneManager->getGameState(), GameState::GameFinished);
    ASSERT_FALSE(passes.empty());
    // Snapshot of the image the game rendered on its last drawn frame.
    const std::vector<unsigned char> last = readImage(app.targets.ncb1, app.width, app.height);

    // The ending frame returns false before any pass runs, empties the HUD text and leaves the
    // rendered image unchanged.
    EXPECT_FALSE(frame(GLFW_KEY_SPACE));
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(app.txtInfo.empty());
    EXPECT_EQ(readImage(app.targets.ncb1, app.width, app.height), last);
}

} // namespace
