#include "game/PostProcess.h"

#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/TextRenderer.h"
#include "game/Scene.h"

#include <utility>

RenderPassMarker renderPassMarker = nullptr;

namespace {

constexpr int kBloomIterations = 5;
constexpr float kBloomExposure = 1.3f;

// Every full-screen step draws the quad from one source texture into a
// destination texture on the bound framebuffer (0 for the window).
class ScreenPass {
public:
    ScreenPass(const Mesh& plane, glm::vec3 clearColor) : plane_(plane), clearColor_(clearColor) {}

    // Attaches the destination (none for the window), then clears it.
    void begin(GLuint destination) const
    {
        if (destination != 0)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, destination, 0);
        glDisable(GL_DEPTH_TEST);
        glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    template <typename SetUniforms>
    void draw(GLuint destination, GLuint source, Shader& program, SetUniforms&& setUniforms) const
    {
        begin(destination);
        setUniforms(program);
        program.use();
        glBindVertexArray(plane_.vao);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        drawQuad();
    }

    void drawQuad() const
    {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(plane_.indices.size()), GL_UNSIGNED_INT, nullptr);
    }

private:
    const Mesh& plane_;
    glm::vec3 clearColor_;
};

void resolve(const RenderTargets& t, int width, int height)
{
    // Colour only: nothing reads the resolved depth, and GL refuses a depth
    // blit between the scene's depth-stencil buffer and a plain depth
    // texture (different formats), dropping the colour with it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.mfb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.nfb);
    glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.ncb1, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.mfb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.bloomfb);
    glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.bloomcb1, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void blurStep(const ScreenPass& pass, Shader& blur, GLuint destination, GLuint source, float amount, int dir)
{
    pass.draw(destination, source, blur, [&](Shader& p) {
        p.setUniform("amount", amount);
        p.setUniform("dir", dir);
    });
}

} // namespace

void markRenderPass(const char* pass)
{
    if (renderPassMarker != nullptr)
        renderPassMarker(pass);
}

TextInfo::TextInfo(std::string text_, glm::vec3 position, glm::vec3 color_)
    : text(std::move(text_)), x(position.x), y(position.y), scale(position.z), color(color_)
{
}

void renderScenePass(const RenderTargets& targets, Scene* scene, glm::vec3 clearColor, int width, int height)
{
    glCullFace(GL_BACK);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.mfb);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, targets.ddb);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, targets.pdb);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->render();
    glUseProgram(0);
}

void postProcess(const RenderTargets& t, const PostProcessPrograms& programs, const Mesh& plane,
                 const PostProcessFrame& frame, const std::vector<TextInfo>& txtInfo, TextRenderer& text)
{
    const ScreenPass pass(plane, frame.clearColor);

    resolve(t, frame.width, frame.height);
    markRenderPass("resolve");

    // From here on the bloom framebuffer stays bound; each step attaches the
    // texture it draws into.
    pass.draw(t.bloomcb2, t.bloomcb1, *programs.filter,
              [&](Shader& p) { p.setUniform("threshold", frame.threshold); });
    markRenderPass("bright");

    for (int i = 0; i < kBloomIterations; ++i) {
        blurStep(pass, *programs.blur, t.bloomcb1, t.bloomcb2, 1.0f, 0);
        blurStep(pass, *programs.blur, t.bloomcb2, t.bloomcb1, 1.0f, 1);
    }
    markRenderPass("bloom blur");

    // The combine reads two images: the scene on unit 0, the glow on unit 1.
    pass.begin(t.bloomcb1);
    programs.bloom->setUniform("exposure", kBloomExposure);
    programs.bloom->setUniform("scene", 0);
    programs.bloom->setUniform("bloomBlur", 1);
    programs.bloom->use();
    glBindVertexArray(plane.vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.ncb1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.bloomcb2);
    pass.drawQuad();
    markRenderPass("bloom combine");

    blurStep(pass, *programs.blur, t.ncb2, t.bloomcb1, frame.fade, 0);
    blurStep(pass, *programs.blur, t.ncb1, t.ncb2, frame.fade, 1);
    markRenderPass("end-screen blur");

    // The HUD goes on after every blur, so it stays sharp and never glows.
    for (const TextInfo& line : txtInfo)
        text.renderText(line.text, line.x, line.y, line.scale, line.color);
    markRenderPass("hud");

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pass.draw(0, t.ncb1, *programs.screen, [](Shader&) {});
    markRenderPass("to window");
}
