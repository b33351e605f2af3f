// Shape generation: every level build makes a box or sphere per object.
#include "engine/Mesh.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CreateBox(benchmark::State& state) {
    for (auto _ : state) {
        // The mesh is freed at the end of each iteration, so both making it and freeing it are
        // timed.
        auto mesh = Mesh::createBox(2.0f, 0.5f, 3.0f);
        benchmark::DoNotOptimize(mesh->positions.data());
    }
}
BENCHMARK(BM_CreateBox);

void BM_CreateSphere(benchmark::State& state) {
    // The same count is passed as both subdivision arguments, giving 16 x 16, 32 x 32 and 64 x 64.
    const auto n = unsigned(state.range(0));
    for (auto _ : state) {
        auto mesh = Mesh::createSphere(0.3f, n, n);
        benchmark::DoNotOptimize(mesh->positions.data());
    }
}
BENCHMARK(BM_CreateSphere)->Arg(16)->Arg(32)->Arg(64);

void BM_CreateCylinder(benchmark::State& state) {
    for (auto _ : state) {
        auto mesh = Mesh::createCylinder(2.0f, 0.5f, unsigned(state.range(0)));
        benchmark::DoNotOptimize(mesh->positions.data());
    }
}
BENCHMARK(BM_CreateCylinder)->Arg(32)->Arg(128);

void BM_ComputeTangentsSphere32(benchmark::State& state) {
    // Made once before the loop, so only computeTangents is timed, rerun on the same mesh on every
    // iteration.
    auto mesh = Mesh::createSphere(0.3f, 32, 32);
    for (auto _ : state) {
        mesh->computeTangents();
        benchmark::DoNotOptimize(mesh->tangents.data());
    }
}
BENCHMARK(BM_ComputeTangentsSphere32);

} // namespace

BENCHMARK_MAIN();
