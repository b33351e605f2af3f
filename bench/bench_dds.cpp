// DDS reading: the game reads every texture once per level build.
#include "framework/DDS.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The payload is made of 4 x 4 pixel blocks of blockSize bytes; for side 256 with DXT5, 64 * 64 *
// 16 = 65,536 bytes follow the 128-byte header.
std::vector<unsigned char> makeDds(uint32_t side, const char* fourcc, uint32_t blockSize) {
    const uint32_t size = ((side + 3) / 4) * ((side + 3) / 4) * blockSize;
    std::vector<unsigned char> bytes(128 + size);
    std::memcpy(bytes.data(), "DDS ", 4);
    auto put = [&bytes](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    // DDS header fields after the magic: header size 124 at offset 4, height at 12, width at 16,
    // linear size at 20, and the pixel format's FourCC at 84.
    put(4, 124);
    put(12, side);
    put(16, side);
    put(20, size);
    std::memcpy(bytes.data() + 84, fourcc, 4);
    // Fills the payload with a varying byte pattern.
    for (size_t i = 128; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 31);
    return bytes;
}

void BM_LoadDDSFromMemory(benchmark::State& state) {
    const auto bytes = makeDds(uint32_t(state.range(0)), "DXT5", 16);
    for (auto _ : state) {
        DDSImage img = loadDDSFromMemory(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(img.data);
    }
    // Bytes per iteration are the whole buffer, header included, so the reported rate covers the
    // full file.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadDDSFromMemory)->Arg(256)->Arg(1024)->Arg(2048);

void BM_LoadDDSFile(benchmark::State& state) {
    const auto bytes = makeDds(uint32_t(state.range(0)), "DXT1", 8);
    // The process id in the name keeps runs started at the same time from writing the same file.
    const std::string path = "/tmp/tavix-bench-" + std::to_string(::getpid()) + ".dds";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        state.SkipWithError("cannot write the temporary DDS file");
        if (file != nullptr) std::fclose(file);
        return;
    }
    std::fclose(file);
    for (auto _ : state) {
        DDSImage img = loadDDS(path.c_str());
        benchmark::DoNotOptimize(img.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    // The temporary file is removed once the loop has ended.
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadDDSFile)->Arg(256)->Arg(1024);

void BM_RejectTruncatedDDS(benchmark::State& state) {
    auto bytes = makeDds(1024, "DXT5", 16);
    // The 1024-pixel DXT5 file has 128 + 1,048,576 bytes; halving it leaves 524,352, far fewer
    // than its header declares.
    bytes.resize(bytes.size() / 2);
    for (auto _ : state) {
        DDSImage img = loadDDSFromMemory(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(img.data);
    }
}
BENCHMARK(BM_RejectTruncatedDDS);

} // namespace

BENCHMARK_MAIN();
