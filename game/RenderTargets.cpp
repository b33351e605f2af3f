/*
 * Creates the frame's off-screen framebuffers and checks them afterwards. createRenderTargets
 * calls three builders: one multisampled scene target, three two-texture colour targets and one
 * depth cube map. Each builder binds its new framebuffer, attaches storage and leaves framebuffer
 * 0 bound. While building, an incomplete framebuffer only prints a line. renderTargetsProblem
 * later drains the OpenGL error flags and binds each of the five framebuffers in turn to ask for
 * its status, naming every failure it finds.
 */
#include "game/RenderTargets.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

// Names the error codes glGetError can return, for renderTargetsProblem's message; any other value
// gets the generic text.
const char* errorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "an unknown OpenGL error";
    }
}

// Names each incomplete status glCheckFramebufferStatus can report, so the message says why a
// target failed rather than only that it did.
const char* statusName(GLenum status)
{
    switch (status) {
    case GL_FRAMEBUFFER_UNDEFINED: return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default: return "an unknown framebuffer status";
    }
}

// Checks whichever framebuffer is bound at the call. It only prints, so creation carries on with
// an incomplete target and the caller learns of it from renderTargetsProblem.
void reportIncomplete()
{
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::printf("ERROR::FRAMEBUFFER:: Framebuffer is not complete!\n");
}

// Allocates an 8-bit RGB texture with no initial pixels, linear filtering and edge clamping. It
// attaches the texture as colour attachment 0 of the bound framebuffer, replacing whatever was
// there, and leaves it bound to GL_TEXTURE_2D.
GLuint createColorTexture(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return texture;
}

} // namespace

void createMultisampleTarget(GLuint* framebuffer, GLuint* colour, GLuint* renderbuffer, int width, int height)
{
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);

    glGenTextures(1, colour);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, *colour);
    // Four samples with fixed sample locations. The depth-stencil renderbuffer below uses the same
    // count, because differing sample counts make the framebuffer incomplete. GL_TRUE is needed as
    // well because a texture and a renderbuffer are mixed.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGB, width, height, GL_TRUE);
    // Attachment takes the texture by name, so unbinding it first does not affect the attach
    // below.
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, *colour, 0);

    glGenRenderbuffers(1, renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *renderbuffer);

    reportIncomplete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void createColorTargets(GLuint* framebuffer, GLuint* colour1, GLuint* colour2, GLuint* depth, int width,
                        int height)
{
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);

    // Both colour textures go to attachment 0; the passes attach the one
    // they draw into before every draw.
    *colour1 = createColorTexture(width, height);
    *colour2 = createColorTexture(width, height);

    glGenTextures(1, depth);
    glBindTexture(GL_TEXTURE_2D, *depth);
    // Unsized depth format, so the driver picks the precision; with no data passed, the float type
    // only describes absent source pixels. Nearest filtering and repeat wrapping differ from the
    // clamped colour textures.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *depth, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    reportIncomplete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void createDepthCubeTarget(GLuint* framebuffer, GLuint* cube)
{
    glGenFramebuffers(1, framebuffer);

    glGenTextures(1, cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, *cube);
    // Cube face targets are consecutive enums from GL_TEXTURE_CUBE_MAP_POSITIVE_X, so faces 0 to 5
    // are +X, -X, +Y, -Y, +Z, -Z in that order, each kShadowMapSize square.
    for (GLenum face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

    // The framebuffer is bound only after the cube is set up. Because glFramebufferTexture takes
    // no face, all six faces are attached as layers.
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, *cube, 0);
    // With no colour attachment, the draw and read buffers are set to GL_NONE. Otherwise they name
    // colour attachment 0, which does not exist, and the framebuffer can be reported incomplete.
    // This builder does not call reportIncomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTargets createRenderTargets(int width, int height)
{
    RenderTargets t;
    createMultisampleTarget(&t.mfb, &t.mcb1, &t.mrb, width, height);
    // The directional shadow target is a colour target sized 1024 x 1024, whatever the window
    // size.
    createColorTargets(&t.dfb, &t.dcb1, &t.dcb2, &t.ddb, kShadowMapSize, kShadowMapSize);
    createColorTargets(&t.nfb, &t.ncb1, &t.ncb2, &t.ndb, width, height);
    // bloomrbo receives a depth texture from createColorTargets, not a renderbuffer.
    createColorTargets(&t.bloomfb, &t.bloomcb1, &t.bloomcb2, &t.bloomrbo, width, height);
    createDepthCubeTarget(&t.pfb, &t.pdb);
    std::printf("pfb value: %u pdb: %u\n", t.pfb, t.pdb);
    return t;
}

std::string renderTargetsProblem(const RenderTargets& targets)
{
    std::string problem;
    // Joins the parts with "; ". For example, one error and one incomplete target read as
    // "GL_OUT_OF_MEMORY; the bloom target is not complete (GL_FRAMEBUFFER_UNSUPPORTED)".
    const auto add = [&problem](const std::string& part) { problem += (problem.empty() ? "" : "; ") + part; };
    bool outOfMemory = false;
    // Each flag is read once; a lost context would report the same one for ever.
    for (int i = 0; i < 16; ++i) {
        // At most 16 flags are drained per call; any beyond that stay set for the next glGetError.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
        add(errorName(error));
    }
    bool incomplete = false;
    // Each target is bound in turn because glCheckFramebufferStatus only inspects the bound
    // framebuffer. Every failing target is named, not just the first.
    for (const auto& [framebuffer, name] : {std::pair<GLuint, const char*>{targets.mfb, "multisampled scene"},
                                            {targets.dfb, "directional shadow"},
                                            {targets.nfb, "resolved scene"},
                                            {targets.bloomfb, "bloom"},
                                            {targets.pfb, "point shadow"}}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            incomplete = true;
            add(std::string("the ") + name + " target is not complete (" + statusName(status) + ")");
        }
    }
    // Restores the default framebuffer, as the creators leave it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Other errors alone do not count. If every target is complete and only GL_INVALID_ENUM was
    // read, the result is empty and that flag has still been cleared.
    return incomplete || outOfMemory ? problem : std::string();
}
