// CPU cost of the level manager's frame (physics steps and every game object's
// update) on each level at 1/60 s frames, and the time to build each level the
// first time (files read) and again on a restart (caches reused).
// Run under Xvfb: the builders upload their meshes, so a GL context is needed.

#include "engine/Camera.h"
#include "engine/Time.h"
#include "game/Scene.h"
#include "game/SceneManager.h"
#include "game/levels/SceneCreator1.h"
#include "game/levels/SceneCreator2.h"
#include "game/levels/SceneCreator3.h"
#include "game/levels/SceneCreator4.h"
#include "game/levels/SceneCreator5.h"
#include "game/levels/SceneCreatorFinal.h"

#include "bench/HiddenContext.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;


Camera& camera()
{
    static Camera cam(60.0f, 800.0f, 800.0f, 0.1f, 80.0f);
    return cam;
}

std::unique_ptr<SceneCreator> makeBuilder(int level, Scene* scene)
{
    switch (level) {
    case 1: return std::make_unique<SceneCreator1>(nullptr, nullptr, camera(), scene);
    case 2: return std::make_unique<SceneCreator2>(nullptr, nullptr, camera(), scene);
    case 3: return std::make_unique<SceneCreator3>(nullptr, nullptr, camera(), scene);
    case 4: return std::make_unique<SceneCreator4>(nullptr, nullptr, camera(), scene);
    case 5: return std::make_unique<SceneCreator5>(nullptr, nullptr, camera(), scene);
    default: return std::make_unique<SceneCreatorFinal>(nullptr, nullptr, camera(), scene);
    }
}

void reportSamples(benchmark::State& state, std::vector<double>& samplesMs)
{
    if (samplesMs.empty())
        return;
    std::sort(samplesMs.begin(), samplesMs.end());
    state.counters["median_ms"] = samplesMs[samplesMs.size() / 2];
    state.counters["worst_ms"] = samplesMs.back();
}

// One frame per iteration; the level restarts whenever its attempt has ended
// for a while, so that the ball keeps rolling over the course.
void BM_SceneManagerUpdate(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    SceneManager manager(nullptr, nullptr, &camera());
    for (int i = 1; i < level; ++i)
        manager.nextLevel();
    Time::setTimeScale(1.75f);
    double now = 0.0;
    Time::init(now);
    std::vector<double> samples;
    int endedFrames = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        Time::update(now);
        const auto begin = Clock::now();
        manager.update();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
        const int gameState = manager.getGameState();
        endedFrames = gameState == GameState::Playing ? 0 : endedFrames + 1;
        if (gameState != GameState::GameFinished && endedFrames > 120) {
            state.PauseTiming();
            manager.restartLevel();
            endedFrames = 0;
            state.ResumeTiming();
        }
    }
    reportSamples(state, samples);
}

// First build (files read, cache filled) and rebuilds (course cleared and made
// again from the caches).
void BM_BuildLevel(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const bool rebuild = state.range(1) != 0;
    Scene scene;
    scene.initPhysics();
    scene.setActiveCamera(&camera());
    std::unique_ptr<SceneCreator> builder;
    if (rebuild) {
        builder = makeBuilder(level, &scene);
        builder->createScene();
    }
    std::vector<double> samples;
    for (auto _ : state) {
        if (!rebuild) {
            state.PauseTiming();
            builder.reset();
            builder = makeBuilder(level, &scene);
            state.ResumeTiming();
        }
        const auto begin = Clock::now();
        if (rebuild)
            builder->recreateScene();
        else
            builder->createScene();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
    }
    builder.reset();
    reportSamples(state, samples);
}

} // namespace

BENCHMARK(BM_SceneManagerUpdate)->DenseRange(1, 6)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLevel)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {0, 1}})
    ->ArgNames({"level", "rebuild"})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!makeHiddenContext("bench_levels")) {
        std::fprintf(stderr, "bench_levels: no OpenGL 4.3 context (run it under xvfb-run)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // The game's own log lines go to /dev/null; the figures to the real stdout.
    const int saved = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    std::ofstream out("/proc/self/fd/" + std::to_string(saved));
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
