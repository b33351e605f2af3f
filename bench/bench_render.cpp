// Wall time of the render pipeline at the settings' window size (800 x 800 by
// default) on level 1: a whole game frame, the two shadow passes with the
// scene pass, and the post-processing chain alone. Each iteration waits for
// the rasteriser to finish (glFinish). Run under Xvfb from the repository root.

#include "game/App.h"
#include "game/SceneManager.h"
#include "game/ShadowPasses.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The game on a hidden window, started once, level 1 built.
App& game()
{
    static std::unique_ptr<App> app = [] {
        if (chdir(TAVIX_SOURCE_DIR) != 0)
            std::perror("chdir");
        auto a = std::make_unique<App>();
        a->visibleWindow = false;
        a->clock = [] {
            static double now = 0.0;
            return now += 1.0 / 60.0;
        };
        a->pollEvents = [] {};
        if (appStartup(*a) != 0)
            std::abort();
        return a;
    }();
    return *app;
}

void BM_Frame(benchmark::State& state)
{
    App& app = game();
    for (auto _ : state) {
        if (!appFrame(app))
            state.SkipWithError("the game ended");
        glFinish();
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadowsAndScene(benchmark::State& state)
{
    App& app = game();
    Scene* scene = app.sceneManager->getScene();
    for (auto _ : state) {
        const ShadowFrame shadows{app.targets.dfb, app.targets.pfb, app.frameLogic.camPos,
                                  app.mainCam->transform.getMatrix(), glm::vec3(app.dir.position),
                                  glm::vec3(app.point.position)};
        renderShadowPasses(shadows, scene, app.shadow_simple.get(), app.shadow_cube.get(), app.phong.get());
        renderScenePass(app.targets, scene, app.mainCam->getClearColor(), app.width, app.height);
        glFinish();
    }
}
BENCHMARK(BM_ShadowsAndScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostProcessing(benchmark::State& state)
{
    App& app = game();
    const PostProcessPrograms programs{app.screen.get(), app.blur.get(), app.filter.get(), app.bloom.get()};
    const std::vector<TextInfo> lines = {TextInfo("Game Over", glm::vec3(300.0f, 400.0f, 1.0f), glm::vec3(1.0f))};
    for (auto _ : state) {
        const PostProcessFrame frame{app.width, app.height, app.mainCam->getClearColor(),
                                     app.sceneManager->getThreshold(), static_cast<float>(state.range(0)) / 100.0f};
        postProcess(app.targets, programs, *app.plane, frame, lines, *app.robotoTxt);
        glFinish();
    }
}
BENCHMARK(BM_PostProcessing)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
