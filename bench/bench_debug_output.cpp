// The OpenGL debug callback runs inside the GL call that raised the message,
// so the messages it drops must cost next to nothing.
#include "engine/Utils.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_DebugCallbackDroppedId(benchmark::State& state) {
    for (auto _ : state) {
        debugCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131185, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                      "Buffer detailed info: will use VIDEO memory as the source", nullptr);
    }
}
BENCHMARK(BM_DebugCallbackDroppedId);

void BM_FormatDebugOutput(benchmark::State& state) {
    for (auto _ : state) {
        std::string line = formatDebugOutput(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1280,
                                             GL_DEBUG_SEVERITY_HIGH, "GL_INVALID_ENUM in glEnable(0x1234)");
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatDebugOutput);

} // namespace

BENCHMARK_MAIN();
