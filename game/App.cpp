#include "game/App.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "engine/Input.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "engine/Utils.h"
#include "framework/Console.h"
#include "framework/Framework.h"
#include "game/RenderTargets.h"
#include "game/Settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

const char* const settingsPath = "assets/settings.ini";
constexpr float playingTimeScale = 1.75f;

// The machine's memory in bytes; 0 when the system does not say.
std::uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

void loadSettings(App& app) {
    const Settings settings = readSettingsFile(settingsPath);
    app.width = settings.width;
    app.height = settings.height;
    app.window_title = settings.title;
    app.fov = settings.fov;
    app.nearPlane = settings.nearPlane;
    app.farPlane = settings.farPlane;
}

// The most pixels the driver can render into, in width and height: the
// least of its texture, renderbuffer and viewport limits. Asked of a hidden
// window of one pixel, made and closed before the game's window; 0 when it
// cannot be made or tells nothing.
int driverSizeLimit() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* probe = glfwCreateWindow(1, 1, "", nullptr, nullptr);
    glfwDefaultWindowHints();
    if (probe == nullptr) {
        return 0;
    }
    GLFWwindow* current = glfwGetCurrentContext();
    glfwMakeContextCurrent(probe);
    GLint textureSize = 0;
    GLint renderbufferSize = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glfwMakeContextCurrent(current);
    glfwDestroyWindow(probe);
    return std::max(0, std::min({textureSize, renderbufferSize, viewport[0], viewport[1]}));
}

// Before the window is made, nothing of the window is made at a size the
// game cannot open: a size the machine's memory cannot hold, or one the
// driver cannot draw, falls back to the default size, as one the window
// system cannot hold did when it was read.
void fitWindowSize(App& app) {
    Settings settings;
    const Settings defaults;
    settings.width = app.width;
    settings.height = app.height;
    // A size no larger than the default needs no asking: it is what a
    // refused size falls back to.
    if (!fitSizesToMemory(settings, kGameBaseBytes, kScreenTargetBytesPerPixel, physicalMemoryBytes()) &&
        (settings.width > defaults.width || settings.height > defaults.height)) {
        (void)fitSizesToLimit(settings, driverSizeLimit());
    }
    app.width = settings.width;
    app.height = settings.height;
}

int startupFailed(const std::string& message) {
    std::printf("ERROR: %s\n", message.c_str());
    std::fflush(stdout);
    pauseConsole();
    return 1;
}

bool openWindow(App& app) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, app.visibleWindow ? GLFW_TRUE : GLFW_FALSE);
    app.window = glfwCreateWindow(app.width, app.height, app.window_title.c_str(), nullptr, nullptr);
    if (app.window == nullptr) {
        return false;
    }
    glfwMakeContextCurrent(app.window);
    return true;
}

void setGlState() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDebugMessageCallback(debugCallback, nullptr);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
}

std::unique_ptr<Shader> program(const char* vertex, const char* fragment, const char* geometry = "") {
    const std::string folder = "assets/shaders/";
    return std::make_unique<Shader>(folder + vertex, folder + fragment, *geometry ? folder + geometry : "");
}

void buildShaders(App& app) {
    app.phong = program("phong_vert.glsl", "phong_frag.glsl");
    app.phongInstancing = program("phong_instancing_vert.glsl", "phong_instancing_frag.glsl");
    app.screen = program("screen_vert.glsl", "screen_frag.glsl");
    app.blur = program("screen_vert.glsl", "blur_frag.glsl");
    app.shadow_simple = program("shadow_simple_vert.glsl", "shadow_simple_frag.glsl");
    app.shadow_cube = program("shadow_cube_vert.glsl", "shadow_cube_frag.glsl", "shadow_cube_geo.glsl");
    app.freetype = program("type_vert.glsl", "type_frag.glsl");
    app.filter = program("screen_vert.glsl", "filter_frag.glsl");
    app.bloom = program("screen_vert.glsl", "bloom_frag.glsl");
}

void addUniforms(Shader& shader, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        shader.addUniform(name);
    }
}

void registerUniforms(App& app) {
    addUniforms(*app.phong, {"material.coeff", "material.diffuseColor", "material.shininess",
                             "material.diffuseTxt", "material.normalTxt", "material.useDiffTxt",
                             "material.useNormTxt", "material.uvScaling", "numLights", "lightVP[0]",
                             "lightVP[1]", "shadowMap", "shadowCube"});
    addUniforms(*app.phongInstancing, {"material.coeff", "material.diffuseColor", "material.shininess",
                                       "material.diffuseTxt", "material.specularTxt", "material.useDiffTxt",
                                       "material.useSpecTxt", "material.uvScaling", "numLights", "viewPos",
                                       "model", "viewProj"});
    addUniforms(*app.shadow_cube, {"shadowMatrices[0]", "shadowMatrices[1]", "shadowMatrices[2]",
                                   "shadowMatrices[3]", "shadowMatrices[4]", "shadowMatrices[5]", "lightPos",
                                   "farPlane"});
    app.phong->addUniform("farPlane");
    Shader::addUniformToAll("model");
    Shader::addUniformToAll("viewProj");
    Shader::addUniformToAll("viewPos");

    // Blending stays on for the whole run: every later pass draws with it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    addUniforms(*app.freetype, {"textColor", "text", "projection"});
    app.screen->addUniform("text");
    app.screen->setUniform("text", 0);
    addUniforms(*app.blur, {"text", "dir", "amount"});
    app.blur->setUniform("text", 0);
    app.filter->addUniform("threshold");
    addUniforms(*app.bloom, {"exposure", "scene", "bloomBlur"});
}

} // namespace

App::App() : clock(glfwGetTime), pollEvents(glfwPollEvents) {}

App::~App() = default;

int appStartup(App& app) {
    std::printf("Set shaders \n");
    loadSettings(app);

    if (glfwInit() == GLFW_FALSE) {
        return startupFailed("Failed to initialize GLFW");
    }
    fitWindowSize(app);
    if (!openWindow(app)) {
        return startupFailed("Failed to create window - GLFW");
    }
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        return startupFailed("Failed to initialize GLEW");
    }
    if (!frameworkInit()) {
        return startupFailed("Failed to initialize tavix-framework");
    }

    setGlState();
    buildShaders(app);
    registerUniforms(app);
    appCreateScreenQuad(app);
    const std::string targetsProblem = appCreateRenderTargets(app);
    if (!targetsProblem.empty()) {
        return startupFailed(targetsProblem);
    }
    appCreateLights(app);
    const double started = app.clock();
    Time::init(started);
    Input::init(app.window);
    appCreateCameraAndLevels(app);
    appCreateTextRenderer(app);
    glClearColor(1.0f, 0.4f, 0.9f, 1.0f);
    appCreateFrameState(app);
    Time::setTimeScale(playingTimeScale);
    // Building level 1 and the text is start-up, not play.
    Time::skip(app.clock() - started);
    return 0;
}

bool appFrame(App& app) {
    if (glfwWindowShouldClose(app.window)) {
        return false;
    }
    appBeginHudLines(app);

    // Tested before the input update: these see the previous frame's events.
    if (Input::isKeyPressed(GLFW_KEY_RIGHT)) {
        appNextLevel(app);
        app.fade = 0.0f;
        Time::setTimeScale(playingTimeScale);
    } else if (Input::isKeyPressed(GLFW_KEY_LEFT)) {
        appPreviousLevel(app);
        app.fade = 0.0f;
        Time::setTimeScale(playingTimeScale);
    }

    const double reading = app.clock();
    Time::update(reading);
    Input::update();
    app.pollEvents();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (!appUpdateFrame(app)) {
        return false;
    }
    if (!app.renderFrame) {
        return true;
    }
    appRenderFrame(app);

    glfwSwapBuffers(app.window);
    glUseProgram(0);
    if (!app.frameShown) {
        // The driver builds its shaders and caches for the first frame shown:
        // that time is start-up, not play.
        app.frameShown = true;
        Time::skip(app.clock() - reading);
    }
    return true;
}

int appShutdown(App& app) {
    frameworkCleanup();
    glfwDestroyWindow(app.window);
    app.window = nullptr;
    return 0;
}

int runGame() {
    App app;
    if (appStartup(app) != 0) {
        return 1;
    }
    while (appFrame(app)) {
    }
    return appShutdown(app);
}
