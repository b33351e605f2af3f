/*
 * Renders small scenes and synthetic textures at 128 by 128 pixels and checks the results: the
 * lights buffer, shadow-pass state, shadows on a slab, instanced particles, blur, the end-screen
 * fade and the bloom threshold. SetUpTestSuite builds the shared resources once for every test:
 * the nine shader programs with their uniforms, the render targets, a two-light uniform buffer and
 * a full-screen quad. A scene test calls renderScene, which runs the shadow passes and then the
 * scene pass. It then calls postProcessFrame and reads the composed image from targets.ncb1 with
 * readTexture. Texture tests instead draw a source texture through one screen program with
 * drawScreen and read the destination back.
 */
#include "support/GlContext.h"

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/TextRenderer.h"
#include "engine/Utils.h"
#include "game/Light.h"
#include "game/DeathParticleSystem.h"
#include "game/Object3D.h"
#include "game/PostProcess.h"
#include "game/RenderTargets.h"
#include "game/Scene.h"
#include "game/ShadowPasses.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Side of every target and test texture in pixels; readTexture, meanAround and edgeWidth all index
// buffers as kSize by kSize RGB.
constexpr int kSize = 128;
// Clear colour of the scene pass and of post-processing; in bytes it is about (255, 102, 230), the
// "sky" patch of the threshold test and the pink corner the particle test checks.
const glm::vec3 kClearColor(1.0f, 0.4f, 0.9f);

// The nine programs with the uniforms the game registers on each.
struct Programs {
    std::unique_ptr<Shader> phong, phongInstancing, screen, blur, shadowSimple, shadowCube, freetype, filter, bloom;

    // Compiles each program from assets/shaders/, so the tests must run where that relative path
    // resolves, and registers the uniforms each one is queried or set by.
    Programs()
    {
        const std::string dir = "assets/shaders/";
        // The geometry stage is optional: without a third name the shader gets an empty path.
        auto make = [&](const char* vert, const char* frag, const char* geo = nullptr) {
            return std::make_unique<Shader>(dir + vert, dir + frag, geo ? dir + geo : std::string());
        };
        phong = make("phong_vert.glsl", "phong_frag.glsl");
        phongInstancing = make("phong_instancing_vert.glsl", "phong_instancing_frag.glsl");
        screen = make("screen_vert.glsl", "screen_frag.glsl");
        blur = make("screen_vert.glsl", "blur_frag.glsl");
        shadowSimple = make("shadow_simple_vert.glsl", "shadow_simple_frag.glsl");
        shadowCube = make("shadow_cube_vert.glsl", "shadow_cube_frag.glsl", "shadow_cube_geo.glsl");
        freetype = make("type_vert.glsl", "type_frag.glsl");
        filter = make("screen_vert.glsl", "filter_frag.glsl");
        bloom = make("screen_vert.glsl", "bloom_frag.glsl");

        // The lit program takes two light matrices and both shadow samplers; the shadow test reads
        // lightVP[0], shadowMap and shadowCube back from it.
        for (const char* n : {"material.coeff", "material.diffuseColor", "material.shininess", "material.diffuseTxt",
                              "material.normalTxt", "material.useDiffTxt", "material.useNormTxt",
                              "material.uvScaling", "numLights", "lightVP[0]", "lightVP[1]", "shadowMap",
                              "shadowCube"})
            phong->addUniform(n);
        for (const char* n : {"material.coeff", "material.diffuseColor", "material.shininess", "material.diffuseTxt",
                              "material.specularTxt", "material.useDiffTxt", "material.useSpecTxt",
                              "material.uvScaling", "numLights", "viewPos", "model", "viewProj"})
            phongInstancing->addUniform(n);
        // One matrix per cube face, matching the six built by pointShadowTransforms.
        for (int i = 0; i < 6; ++i)
            shadowCube->addUniform("shadowMatrices[" + std::to_string(i) + "]");
        shadowCube->addUniform("lightPos");
        shadowCube->addUniform("farPlane");
        phong->addUniform("farPlane");
        // Runs after all nine are built, since all() hands out every pointer; each program gets
        // the camera uniforms.
        for (Shader* s : all()) {
            s->addUniform("model");
            s->addUniform("viewProj");
            s->addUniform("viewPos");
        }
        for (const char* n : {"textColor", "text", "projection"})
            freetype->addUniform(n);
        screen->addUniform("text");
        // The screen sampler reads texture unit 0, the unit drawScreen binds its source to.
        screen->setUniform("text", 0);
        for (const char* n : {"text", "dir", "amount"})
            blur->addUniform(n);
        blur->setUniform("text", 0);
        filter->addUniform("threshold");
        for (const char* n : {"exposure", "scene", "bloomBlur"})
            bloom->addUniform(n);
        // Text coordinates are target pixels: the HUD line at (82, 50) lands inside the 128-pixel
        // image.
        freetype->setUniform("projection", glm::ortho(0.0f, float(kSize), 0.0f, float(kSize)));
    }

    // The nine programs in a fixed order; NumLightsReachesOnlyTheTwoLitPrograms walks this list.
    std::vector<Shader*> all() const
    {
        return {phong.get(), phongInstancing.get(), screen.get(), blur.get(), shadowSimple.get(),
                shadowCube.get(), freetype.get(), filter.get(), bloom.get()};
    }
    // Screen, blur, filter and bloom, in the order the PostProcessPrograms aggregate takes them.
    PostProcessPrograms post() const { return {screen.get(), blur.get(), filter.get(), bloom.get()}; }
};

// Records what a shadow pass put in place while it drew the scene.
class PassProbe : public Object3D {
public:
    // Keeps the scene so each draw can ask which camera is active at that moment.
    explicit PassProbe(Scene* scene_) : scene(scene_) { active = true; }
    // Called once per pass that draws the scene; it records the global override program and the
    // active camera, so after one frame the vectors hold one entry per pass.
    void draw(glm::mat4) override
    {
        seenOverride.push_back(overrideShader);
        seenCamera.push_back(scene->getActiveCamera());
    }
    Scene* scene;
    std::vector<Shader*> seenOverride;
    std::vector<Camera*> seenCamera;
};

using Pixels = std::vector<unsigned char>;

// Reads mip level 0 as tightly packed RGB bytes, because pack alignment is 1; the buffer is sized
// for a kSize-square texture.
Pixels readTexture(GLuint texture)
{
    Pixels px(kSize * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

// Mean brightness (0 to 255, all channels) of a square of pixels around (x, y).
double meanAround(const Pixels& px, int x, int y, int radius = 2)
{
    // No bounds check: callers keep the square inside the image. With the default radius of 2 it
    // averages 5 by 5 pixels times 3 channels, which is 75 values; radius 0 averages the single
    // pixel's channels.
    double sum = 0.0;
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            for (int c = 0; c < 3; ++c, ++n)
                sum += px[(j * kSize + i) * 3 + c];
    return sum / n;
}


// A dark and a bright band with a sharp edge between them on the left half,
// an even grey on the right.
GLuint makePatternTexture()
{
    // Columns 0 to 31 hold 20, columns 32 to 63 hold 230 and columns 64 to 127 hold 110, in every
    // channel; the sharp edge sits at x = 32.
    Pixels px(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c)
                px[(y * kSize + x) * 3 + c] = x < kSize / 4 ? 20 : x < kSize / 2 ? 230 : 110;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Linear filtering and clamping make blur samples interpolate between neighbours without
    // wrapping the dark band onto the right edge.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kSize, kSize, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// How many pixels of row y, between x0 and x1, lie clearly between the dark
// and the bright band: the width of the blurred edge.
int edgeWidth(const Pixels& px, int y, int x0, int x1)
{
    // Only the red channel is read. Values strictly between 40 and 210 count, so the unblurred
    // pattern gives 0 over columns 8 to 55, which hold only 20 and 230.
    int width = 0;
    for (int x = x0; x < x1; ++x) {
        int v = px[(y * kSize + x) * 3];
        width += (v > 40 && v < 210) ? 1 : 0;
    }
    return width;
}

// All tests share one static set of GL resources, created once for the suite, and a viewport reset
// before each test.
class RenderPipelineTest : public tavixtest::GlTest {
protected:
    // Order matters: the GL context check comes first, then programs, targets, the lights buffer
    // (which also sets numLights) and the quad. Blending and face culling are switched on once for
    // every test.
    static void SetUpTestSuite()
    {
        tavixtest::GlContext context;
        ASSERT_TRUE(context.valid());
        programs = new Programs;
        targets = createRenderTargets(kSize, kSize);
        lights = {makeDirectionalLight(), makePointLight()};
        lightsUBO = createLightsBuffer(lights);
        // A 2 by 2 quad spans normalized device coordinates from -1 to 1, so it covers the whole
        // target.
        plane = Mesh::createQuad(2.0f, 2.0f);
        uploadMesh(plane);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
    }

    // Frees the quad and the programs.
    static void TearDownTestSuite()
    {
        plane.reset();
        delete programs;
        programs = nullptr;
    }

    void SetUp() override
    {
        tavixtest::GlTest::SetUp();
        // Every test starts drawing to the full 128-pixel target.
        glViewport(0, 0, kSize, kSize);
    }

    // A box that draws where its model matrix puts it (no physics actor).
    Object3D* addBox(Scene& scene, glm::vec3 centre, glm::vec3 half, glm::vec3 colour)
    {
        // Placed only by its model matrix and drawn with the lit program. The material is the
        // given diffuse colour, coefficients (0.1, 0.6, 0.1) and shininess 2.
        auto* box = new Object3D(Mesh::createBox(half.x, half.y, half.z), glm::translate(glm::mat4(1.0f), centre),
                                 programs->phong.get(), Material(colour, glm::vec3(0.1f, 0.6f, 0.1f), 2.0f));
        scene.addChild(box);
        return box;
    }

    // The shadow passes and the scene pass of one frame, with the shadow box
    // centred on the origin.
    void renderScene(Scene& scene, glm::vec3 boxCentre = glm::vec3(0.0f))
    {
        // The camera sits 16 units behind boxCentre with an identity pose, looking down -z. The
        // directional shadow box sits 16 units ahead of the camera, so it lands on boxCentre: with
        // the default that is camera (0, 0, 16) and box at the origin.
        ShadowFrame frame{targets.dfb, targets.pfb, boxCentre + glm::vec3(0.0f, 0.0f, 16.0f), glm::mat4(1.0f),
                          glm::vec3(lights[0].position), glm::vec3(lights[1].position)};
        // Runs both shadow passes, then configures the lit program that reads their maps.
        renderShadowPasses(frame, &scene, programs->shadowSimple.get(), programs->shadowCube.get(),
                           programs->phong.get());
        // Draws the scene with the main camera, cleared to kClearColor.
        renderScenePass(targets, &scene, kClearColor, kSize, kSize);
    }

    // The default threshold (10, -8, -8) is the first case of ThresholdVectorSelectsWhichHuesGlow,
    // where only the red patch glows.
    void postProcessFrame(float fade, const std::vector<TextInfo>& lines, TextRenderer& text,
                          glm::vec3 threshold = glm::vec3(10.0f, -8.0f, -8.0f))
    {
        postProcess(targets, programs->post(), *plane, {kSize, kSize, kClearColor, threshold, fade}, lines, text);
    }

    // Draws the source through the program into a bloom-target texture (or
    // into the bound framebuffer when destination is 0).
    void drawScreen(GLuint framebuffer, GLuint destination, GLuint source, Shader& program)
    {
        // The destination texture stays attached to colour attachment 0 after the call. With
        // destination 0, whatever the framebuffer already holds receives the draw.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (destination != 0)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, destination, 0);
        // The full-screen quad must not be depth-tested against earlier contents.
        glDisable(GL_DEPTH_TEST);
        program.use();
        glBindVertexArray(plane->vao);
        // Unit 0 matches the "text" sampler the screen and blur programs were set to.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(plane->indices.size()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Shared by all tests and built in SetUpTestSuite, so tests reuse targets and must not rely on
    // their previous contents.
    static Programs* programs;
    static RenderTargets targets;
    static std::vector<Light> lights;
    static GLuint lightsUBO;
    static std::shared_ptr<Mesh> plane;
};

Programs* RenderPipelineTest::programs = nullptr;
RenderTargets RenderPipelineTest::targets;
std::vector<Light> RenderPipelineTest::lights;
GLuint RenderPipelineTest::lightsUBO = 0;
std::shared_ptr<Mesh> RenderPipelineTest::plane;

TEST_F(RenderPipelineTest, LightsBufferHoldsBothLightsInStd140Layout)
{
    GLint bound = 0;
    // The buffer must sit on the indexed binding kLightsBinding, where the lit shaders find their
    // light block.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, kLightsBinding, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), lightsUBO);

    GLint size = 0;
    glBindBuffer(GL_UNIFORM_BUFFER, lightsUBO);
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
    // Two lights of 48 bytes each. Under std140 a vec3 takes 16 bytes, so each light is three
    // 16-byte slots.
    ASSERT_EQ(size, 96);
    float data[24] = {};
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, 96, data);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    struct Field {
        int offset;
        int count;
        std::vector<float> values;
    };
    // Byte offsets divided by 4 index the floats. Light 0 has position w = 0 and a (1, -1, -1)
    // direction; light 1 has w = 1 and sits at (-175, 4.5, 3.5).
    const Field expected[] = {
        {0, 4, {1, -1, -1, 0}},      {16, 3, {0.7f, 0.7f, 0.7f}}, {32, 4, {0, 0, 0, 0}},
        {48, 4, {-175, 4.5f, 3.5f, 1}}, {64, 3, {1, 1, 1}},       {80, 4, {1, 0.22f, 0.22f, 0}},
    };
    for (const Field& f : expected)
        for (int i = 0; i < f.count; ++i)
            EXPECT_FLOAT_EQ(data[f.offset / 4 + i], f.values[i]) << "byte " << f.offset + 4 * i;
}

TEST_F(RenderPipelineTest, NumLightsReachesOnlyTheTwoLitPrograms)
{
    // Set to the light count when the buffer was created.
    EXPECT_EQ(numLights, 2);
    for (Shader* s : programs->all()) {
        // A location of -1 means the program has no active numLights, which holds for every
        // program except the two lit ones.
        GLint location = glGetUniformLocation(s->getProgram(), "numLights");
        bool lit = s == programs->phong.get() || s == programs->phongInstancing.get();
        EXPECT_EQ(location != -1, lit);
        if (lit) {
            float value = 0.0f;
            glGetUniformfv(s->getProgram(), location, &value);
            EXPECT_FLOAT_EQ(value, 2.0f);
        }
    }
}

TEST_F(RenderPipelineTest, ShadowPassesOverrideDuringTheDrawAndRestoreAfter)
{
    Scene scene;
    Camera mainCam(60.0f, kSize, kSize, 0.1f, 80.0f);
    scene.setActiveCamera(&mainCam);
    auto* probe = new PassProbe(&scene);
    scene.addChild(probe);

    renderScene(scene);

    // The probe is drawn three times: the directional pass, the point pass, then the scene pass.
    ASSERT_EQ(probe->seenOverride.size(), 3u);
    EXPECT_EQ(probe->seenOverride[0], programs->shadowSimple.get());
    EXPECT_EQ(probe->seenOverride[1], programs->shadowCube.get());
    EXPECT_EQ(probe->seenOverride[2], nullptr);
    // Each shadow pass swaps in its own camera and then restores the main one.
    EXPECT_NE(probe->seenCamera[0], &mainCam);
    EXPECT_NE(probe->seenCamera[1], &mainCam);
    EXPECT_EQ(probe->seenCamera[2], &mainCam);
    EXPECT_EQ(overrideShader, nullptr);
    EXPECT_EQ(scene.getActiveCamera(), &mainCam);

    // What the scene pass reads back: the light's matrix, both texture
    // units and the cube map's far plane.
    auto uniformFloats = [](Shader& s, const char* name, int count) {
        std::vector<float> v(count);
        glGetUniformfv(s.getProgram(), glGetUniformLocation(s.getProgram(), name), v.data());
        return v;
    };
    // The same inputs renderScene used by default: camera at (0, 0, 16), identity pose and light
    // 0's direction.
    DirectionalShadowBox box = directionalShadowBox(glm::vec3(0, 0, 16), glm::mat4(1.0f), glm::vec3(1, -1, -1));
    glm::mat4 lightVP = box.lightProj * box.lightView;
    std::vector<float> sent = uniformFloats(*programs->phong, "lightVP[0]", 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(sent[i], (&lightVP[0][0])[i], 1e-5f);
    // The cube map's far plane of 25 must agree in the shadow pass and the lit pass.
    EXPECT_FLOAT_EQ(uniformFloats(*programs->phong, "farPlane", 1)[0], 25.0f);
    EXPECT_FLOAT_EQ(uniformFloats(*programs->shadowCube, "farPlane", 1)[0], 25.0f);
    GLint unit = 0;
    glGetUniformiv(programs->phong->getProgram(), glGetUniformLocation(programs->phong->getProgram(), "shadowMap"), &unit);
    // The directional map is on unit 3 and the cube map on unit 4.
    EXPECT_EQ(unit, 3);
    glGetUniformiv(programs->phong->getProgram(), glGetUniformLocation(programs->phong->getProgram(), "shadowCube"), &unit);
    EXPECT_EQ(unit, 4);
    // The cube map's faces in GL order, each a 90-degree view from the point
    // light along the face's axis, with that face's conventional up vector.
    struct Face {
        const char* name;
        glm::vec3 direction;
        glm::vec3 up;
    };
    const Face faces[6] = {
        {"+x", {1, 0, 0}, {0, -1, 0}},  {"-x", {-1, 0, 0}, {0, -1, 0}}, {"+y", {0, 1, 0}, {0, 0, 1}},
        {"-y", {0, -1, 0}, {0, 0, -1}}, {"+z", {0, 0, 1}, {0, -1, 0}},  {"-z", {0, 0, -1}, {0, -1, 0}},
    };
    const glm::vec3 light(lights[1].position);
    // A 90-degree square frustum from 1 to 25 covers exactly one cube face.
    const glm::mat4 faceProjection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 25.0f);
    const std::array<glm::mat4, 6> built = pointShadowTransforms(light);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(faces[f].name);
        const glm::mat4 expected =
            faceProjection * glm::lookAt(light, light + faces[f].direction, faces[f].up);
        const std::vector<float> uniform =
            uniformFloats(*programs->shadowCube, ("shadowMatrices[" + std::to_string(f) + "]").c_str(), 16);
        for (int i = 0; i < 16; ++i) {
            // Both the returned matrices and the uploaded uniforms must match lookAt.
            EXPECT_NEAR((&built[f][0][0])[i], (&expected[0][0])[i], 1e-4f) << "element " << i;
            EXPECT_NEAR(uniform[i], (&expected[0][0])[i], 1e-4f) << "element " << i;
        }
    }

    // Each pass on its own hands framebuffer 0 back.
    renderDirectionalShadow(targets.dfb, glm::mat4(1.0f), glm::mat4(1.0f), &scene, programs->shadowSimple.get());
    // -1 so a failed query cannot pass as framebuffer 0.
    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    EXPECT_EQ(fb, 0);
    renderPointShadow(targets.pfb, glm::vec3(0.0f), &scene, programs->shadowCube.get());
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    EXPECT_EQ(fb, 0);
    EXPECT_EQ(overrideShader, nullptr);
    EXPECT_EQ(scene.getActiveCamera(), &mainCam);
}

TEST_F(RenderPipelineTest, DirectionalShadowBoxSitsAheadOfTheCamera)
{
    // A camera looking along +x: its backward (z) axis is -x.
    glm::mat4 pose = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(0, 1, 0));
    // The camera at (2, 3, 4) faces +x, so 16 units ahead gives a box at (18, 3, 4).
    DirectionalShadowBox box = directionalShadowBox(glm::vec3(2, 3, 4), pose, glm::vec3(1, -1, -1));
    EXPECT_NEAR(box.pos.x, 18.0f, 1e-4f);
    EXPECT_NEAR(box.pos.y, 3.0f, 1e-4f);
    EXPECT_NEAR(box.pos.z, 4.0f, 1e-4f);
    // The light's eye sits 4 units back along the light direction (1, -1, -1), so it is at box.pos
    // + (-4, 4, 4).
    glm::vec3 eye = glm::vec3(glm::inverse(box.lightView)[3]);
    EXPECT_NEAR(glm::distance(eye, box.pos + glm::vec3(-4, 4, 4)), 0.0f, 1e-4f);
    // Bottom +15, top -15: the map is mirrored vertically.
    EXPECT_FLOAT_EQ(box.lightProj[1][1], -2.0f / 30.0f);
}

TEST_F(RenderPipelineTest, LitSlabIsBrighterThanTheObstacleShadowOnIt)
{
    Scene scene;
    Camera camera(60.0f, kSize, kSize, 0.1f, 80.0f);
    // Straight down onto the slab: image x is world x, image up is world -z.
    camera.transform.setMatrix(glm::inverse(lookAt(glm::vec3(0, 12, 0), glm::vec3(0), glm::vec3(0, 0, -1))));
    // Default shadow box at the origin, under the cube.
    scene.setActiveCamera(&camera);
    // The slab's top face lies at y = 0.2.
    addBox(scene, glm::vec3(0.0f), glm::vec3(5.0f, 0.2f, 5.0f), glm::vec3(0.8f, 1.0f, 0.6f));
    // The cube's centre is 1.8 above the slab top. Light falling 1 unit per unit of x and of -z
    // moves that point 1.8 along +x and 1.8 along -z, to (1.8, 0.2, -1.8).
    addBox(scene, glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.5f), glm::vec3(0.8f, 1.0f, 0.6f));

    renderScene(scene);
    TextRenderer text("assets/fonts/robo.ttf", 45, programs->freetype.get());
    postProcessFrame(0.0f, {}, text);
    Pixels px = readTexture(targets.ncb1);

    // Projects a world point through the projection and the inverse camera pose, then maps
    // normalized coordinates from -1..1 to pixels 0..128, truncating; row 0 of the read-back image
    // is the bottom row.
    auto pixelOf = [&](glm::vec3 world) {
        glm::vec4 clip = camera.getProjection() * glm::inverse(camera.transform.getMatrix()) * glm::vec4(world, 1);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::ivec2((ndc * 0.5f + 0.5f) * float(kSize));
    };
    // The light travels along (1, -1, -1): the cube's shadow falls towards +x, -z.
    glm::ivec2 shadow = pixelOf(glm::vec3(1.8f, 0.2f, -1.8f));
    glm::ivec2 lit = pixelOf(glm::vec3(-2.5f, 0.2f, 2.5f));
    glm::ivec2 litBeside = pixelOf(glm::vec3(1.8f, 0.2f, 2.5f));
    double inShadow = meanAround(px, shadow.x, shadow.y);
    // 25 of 255 levels separates shadow from light despite lighting gradients.
    EXPECT_GT(meanAround(px, lit.x, lit.y), inShadow + 25.0);
    EXPECT_GT(meanAround(px, litBeside.x, litBeside.y), inShadow + 25.0);
    // No acne: the lit part of the slab is even.
    EXPECT_NEAR(meanAround(px, lit.x, lit.y), meanAround(px, litBeside.x, litBeside.y), 6.0);
}

TEST_F(RenderPipelineTest, ShadowOfAStandingBoxStartsAtItsBase)
{
    Scene scene;
    Camera camera(60.0f, kSize, kSize, 0.1f, 80.0f);
    camera.transform.setMatrix(glm::inverse(lookAt(glm::vec3(0, 12, 0), glm::vec3(0), glm::vec3(0, 0, -1))));
    scene.setActiveCamera(&camera);
    addBox(scene, glm::vec3(0.0f), glm::vec3(5.0f, 0.2f, 5.0f), glm::vec3(0.8f, 1.0f, 0.6f));
    // Standing on the slab: its shadow must touch its foot on the +x side.
    addBox(scene, glm::vec3(-3.0f, 0.7f, 3.0f), glm::vec3(0.5f), glm::vec3(0.8f, 1.0f, 0.6f));

    renderScene(scene);
    TextRenderer text("assets/fonts/robo.ttf", 45, programs->freetype.get());
    postProcessFrame(0.0f, {}, text);
    const Pixels px = readTexture(targets.ncb1);

    auto pixelOf = [&](glm::vec3 world) {
        glm::vec4 clip = camera.getProjection() * glm::inverse(camera.transform.getMatrix()) * glm::vec4(world, 1);
        return glm::ivec2((glm::vec2(clip) / clip.w * 0.5f + 0.5f) * float(kSize));
    };
    // The box's +x face is at x = -2.5 and its bottom rests on the slab top at y = 0.2. This point
    // is 0.2 beyond that face, where the shadow must already start.
    const glm::ivec2 atFoot = pixelOf(glm::vec3(-2.3f, 0.2f, 3.0f));
    // Beside the box on the +z side, away from where the light pushes the shadow.
    const glm::ivec2 open = pixelOf(glm::vec3(-3.0f, 0.2f, 4.2f));
    // Radius 0 compares single pixels, so a shadow starting even slightly off the foot fails.
    EXPECT_GT(meanAround(px, open.x, open.y, 0), meanAround(px, atFoot.x, atFoot.y, 0) + 25.0);
}

TEST_F(RenderPipelineTest, PointLightCastsAShadowBelowAnObstacle)
{
    const glm::vec3 light(lights[1].position);
    Scene scene;
    Camera camera(60.0f, kSize, kSize, 0.1f, 80.0f);
    // The point on the ground plane straight under the point light.
    const glm::vec3 above(light.x, 0.0f, light.z);
    camera.transform.setMatrix(glm::inverse(lookAt(above + glm::vec3(0, 12, 0), above, glm::vec3(0, 0, -1))));
    scene.setActiveCamera(&camera);
    addBox(scene, above, glm::vec3(4.0f, 0.2f, 4.0f), glm::vec3(0.8f, 1.0f, 0.6f));
    // Right below the light; its directional shadow falls 2.3 units off in +x, -z.
    addBox(scene, above + glm::vec3(0.0f, 2.5f, 0.0f), glm::vec3(0.3f), glm::vec3(0.8f, 1.0f, 0.6f));

    // Centres the directional shadow box on that spot as well.
    renderScene(scene, above);
    TextRenderer text("assets/fonts/robo.ttf", 45, programs->freetype.get());
    postProcessFrame(0.0f, {}, text);
    Pixels px = readTexture(targets.ncb1);

    auto pixelOf = [&](glm::vec3 world) {
        glm::vec4 clip = camera.getProjection() * glm::inverse(camera.transform.getMatrix()) * glm::vec4(world, 1);
        return glm::ivec2((glm::vec2(clip) / clip.w * 0.5f + 0.5f) * float(kSize));
    };
    // The box hides the spot right under the light from the camera too, so
    // look just beside it, still inside the shadow's wider footprint.
    glm::ivec2 shadowed = pixelOf(above + glm::vec3(0.45f, 0.2f, 0.0f));
    // Out of both the point shadow and the directional shadow, which falls towards +x, -z.
    glm::ivec2 lit = pixelOf(above + glm::vec3(-1.5f, 0.2f, 1.5f));
    // A smaller 8-level margin over 3 by 3 pixels.
    EXPECT_GT(meanAround(px, lit.x, lit.y, 1), meanAround(px, shadowed.x, shadowed.y, 1) + 8.0);
}

TEST_F(RenderPipelineTest, ParticlesAreDrawnInstancedInTheirOwnColours)
{
    Scene scene;
    Camera camera(60.0f, kSize, kSize, 0.1f, 80.0f);
    camera.transform.setMatrix(glm::inverse(lookAt(glm::vec3(0, 0, 4), glm::vec3(0), glm::vec3(0, 1, 0))));
    scene.setActiveCamera(&camera);
    // The material's diffuse is red, yet the test expects bluish pixels: the drawn colours are not
    // the material's.
    auto* burst = new DeathParticleSystem(Mesh::createBox(1, 1, 1), glm::mat4(1.0f), programs->phongInstancing.get(),
                                          Material(glm::vec3(1, 0, 0), glm::vec3(0.1f, 0.6f, 0.1f), 2.0f));
    scene.addChild(burst);
    // Started at the origin in front of the camera, then updated once before drawing.
    burst->enable(glm::vec3(0.0f));
    burst->update();

    renderScene(scene);
    TextRenderer text("assets/fonts/robo.ttf", 45, programs->freetype.get());
    postProcessFrame(0.0f, {}, text);
    const Pixels px = readTexture(targets.ncb1);

    // Bluish particles where the burst is; the sky elsewhere.
    int particlePixels = 0;
    // Only the central 64 by 64 pixels are scanned.
    for (int y = kSize / 4; y < 3 * kSize / 4; ++y)
        for (int x = kSize / 4; x < 3 * kSize / 4; ++x) {
            const unsigned char* p = &px[(y * kSize + x) * 3];
            // Blue must exceed red by more than 20 and green must exceed red; the pink clear
            // colour fails both.
            particlePixels += (p[2] > p[0] + 20 && p[1] > p[0]) ? 1 : 0;
        }
    EXPECT_GT(particlePixels, 20);
    // Pixel (0, 0), the bottom-left corner, is far from the burst and shows the clear colour.
    const unsigned char* corner = &px[0];
    EXPECT_GT(corner[0], corner[2]); // the pink sky: more red than blue
}

TEST_F(RenderPipelineTest, BlurAmountZeroKeepsTheImageAndMoreBlursMore)
{
    GLuint pattern = makePatternTexture();
    const Pixels original = readTexture(pattern);
    Shader& blur = *programs->blur;

    // Renders the pattern through the blur program into ncb2 with the given amount and direction,
    // then reads it back.
    auto blurred = [&](float amount, int dir) {
        blur.setUniform("amount", amount);
        blur.setUniform("dir", dir);
        drawScreen(targets.bloomfb, targets.ncb2, pattern, blur);
        return readTexture(targets.ncb2);
    };
    // Amount 0 must reproduce the source byte for byte, in both directions.
    EXPECT_EQ(blurred(0.0f, 0), original);
    EXPECT_EQ(blurred(0.0f, 1), original);

    // Rows of both parities: the reach may differ between them.
    for (int y : {kSize / 2, kSize / 2 + 1}) {
        // Columns 8 to 55 cross the edge at 32 with room for blur on both sides.
        EXPECT_EQ(edgeWidth(original, y, 8, 56), 0);
        const int half = edgeWidth(blurred(0.5f, 0), y, 8, 56);
        const int full = edgeWidth(blurred(1.0f, 0), y, 8, 56);
        EXPECT_GE(half, 2);
        // A larger amount widens the band of intermediate values.
        EXPECT_GT(full, half);
        // Along the edge only "dir" 0 blurs; across it nothing changes.
        EXPECT_EQ(edgeWidth(blurred(1.0f, 1), y, 8, 56), 0);
    }
    glDeleteTextures(1, &pattern);
}

TEST_F(RenderPipelineTest, EndScreenBlursTheSceneButNotTheHudText)
{
    GLuint pattern = makePatternTexture();
    TextRenderer text("assets/fonts/robo.ttf", 45, programs->freetype.get());
    const std::vector<TextInfo> lines = {TextInfo("HI", glm::vec3(82.0f, 50.0f, 0.6f), glm::vec3(1.0f))};

    // Draws the pattern into the main framebuffer through the screen program, keeping its
    // attachment, then post-processes at the given fade. Afterwards framebuffer 0 must be bound
    // and depth testing off.
    auto frameAt = [&](float fade) {
        glViewport(0, 0, kSize, kSize);
        drawScreen(targets.mfb, 0, pattern, *programs->screen);
        // No colour is bright enough for this threshold: no bloom.
        postProcessFrame(fade, lines, text, glm::vec3(0.0f));
        GLint fb = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
        EXPECT_EQ(fb, 0);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        return readTexture(targets.ncb1);
    };
    // A fade of 0 is play, 0.5 halfway and 1 the finished end screen.
    const Pixels playing = frameAt(0.0f);
    const Pixels halfway = frameAt(0.5f);
    const Pixels ended = frameAt(1.0f);

    const int y = kSize / 2;
    EXPECT_EQ(edgeWidth(playing, y, 8, 56), 0);
    EXPECT_GT(edgeWidth(halfway, y, 8, 56), 0);
    EXPECT_GT(edgeWidth(ended, y, 8, 56), edgeWidth(halfway, y, 8, 56));

    // The text lies on the even grey half, where blurring changes nothing:
    // its pixels are the same at every fade, and it is there.
    int textPixels = 0;
    // Columns 76 to 123 and rows 40 to 89 all lie in the grey half, which starts at x = 64.
    for (int py = 40; py < 90; ++py)
        for (int px = 76; px < 124; ++px) {
            int i = (py * kSize + px) * 3;
            EXPECT_NEAR(ended[i], playing[i], 2) << px << "," << py;
            // Text is white, so red above 240 marks it against the grey of 110.
            textPixels += playing[i] > 240 ? 1 : 0;
        }
    EXPECT_GT(textPixels, 40);
    glDeleteTextures(1, &pattern);
}

TEST_F(RenderPipelineTest, ThresholdVectorSelectsWhichHuesGlow)
{
    // Red, green, ground, sky and white patches side by side.
    const unsigned char patches[5][3] = {{200, 20, 20}, {50, 250, 50}, {204, 255, 153}, {255, 102, 230}, {255, 255, 255}};
    Pixels source(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c)
                source[(y * kSize + x) * 3 + c] = patches[std::min(x * 5 / kSize, 4)][c];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kSize, kSize, 0, GL_RGB, GL_UNSIGNED_BYTE, source.data());
    // Nearest sampling keeps each patch's exact colour; the default minifying filter would want
    // mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    struct Case {
        glm::vec3 threshold;
        bool glows[5];
    };
    const Case cases[] = {
        {{10, -8, -8}, {true, false, false, false, false}},
        {{-8, 10, -8}, {false, true, false, false, false}},
        {{-7, 10, -7}, {false, true, false, false, false}},
    };
    // Each threshold vector names which of the five patches must pass the filter.
    for (const Case& c : cases) {
        programs->filter->setUniform("threshold", c.threshold);
        // The filtered image is written into bloomcb2 and read back from there.
        drawScreen(targets.bloomfb, targets.bloomcb2, texture, *programs->filter);
        const Pixels bright = readTexture(targets.bloomcb2);
        for (int patch = 0; patch < 5; ++patch) {
            // Centre of each patch: 12, 37, 63, 88 and 114 for patches 0 to 4.
            const int x = patch * kSize / 5 + kSize / 10;
            const double level = meanAround(bright, x, kSize / 2);
            // A glowing patch must exceed 60; every other patch must stay under 2, close to black.
            if (c.glows[patch])
                EXPECT_GT(level, 60.0) << "patch " << patch;
            else
                EXPECT_LT(level, 2.0) << "patch " << patch;
        }
    }
    // Deletes the patch texture, the only resource this test creates.
    glDeleteTextures(1, &texture);
}

} // namespace
