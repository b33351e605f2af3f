// Loading the game's own data files as the game does: the settings, every
// model, every texture, the nine shader programs and the font. The "files"
// benchmarks isolate the reading (and, for the font, opening the face and
// rasterising its glyphs on the CPU) from the GL work around it.
// Run under Xvfb from anywhere: it reads the repository's assets/.

#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/TextRenderer.h"
#include "engine/Texture.h"
#include "framework/DDS.h"
#include "framework/DataFile.h"
#include "game/Settings.h"

#include "bench/HiddenContext.h"
#include "bench/QuietOutput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Relative paths, so they resolve only after main has changed into the source directory; the
// models benchmark loads all four, in this order, on every iteration.
const std::vector<std::string> kModels = {"assets/objects/ball.obj", "assets/objects/test.obj",
                                          "assets/objects/ramp.obj", "assets/objects/arrow.obj"};
// Bare names: textureFiles puts "assets/textures/" in front itself, while Texture is handed the
// name as it stands.
const std::vector<std::string> kTextures = {"ball_texture.dds", "test_texture.dds"};
const char* const kFont = "assets/fonts/robo.ttf";

// The nine programs of the game: vertex, fragment and geometry file.
const std::vector<std::vector<std::string>> kPrograms = {
    {"phong_vert.glsl", "phong_frag.glsl", ""},
    {"phong_instancing_vert.glsl", "phong_instancing_frag.glsl", ""},
    {"screen_vert.glsl", "screen_frag.glsl", ""},
    {"screen_vert.glsl", "blur_frag.glsl", ""},
    {"shadow_simple_vert.glsl", "shadow_simple_frag.glsl", ""},
    {"shadow_cube_vert.glsl", "shadow_cube_frag.glsl", "shadow_cube_geo.glsl"},
    {"type_vert.glsl", "type_frag.glsl", ""},
    {"screen_vert.glsl", "filter_frag.glsl", ""},
    {"screen_vert.glsl", "bloom_frag.glsl", ""},
};

// An empty name stays empty, so a program with no geometry stage hands Shader an empty third path;
// shaderFiles skips empty names instead of reading them.
std::string shaderPath(const std::string& name) { return name.empty() ? name : "assets/shaders/" + name; }

// Reads and parses the settings file on every iteration; passing width to DoNotOptimize keeps the
// parsed result from being optimised away.
void settings(benchmark::State& state) {
    for (auto _ : state) {
        const Settings read = readSettingsFile("assets/settings.ini");
        benchmark::DoNotOptimize(read.width);
    }
}

void models(benchmark::State& state) {
    // Made before the loop, so redirecting stdout is not timed, but the loader's printf lines are
    // still formatted inside the loop and only their output is dropped.
    QuietStdout quiet;
    for (auto _ : state) {
        for (const std::string& path : kModels) {
            // The mesh is released at the end of each pass, so its destruction and goodbye line
            // are part of the measured time too.
            const std::shared_ptr<Mesh> mesh = Mesh::loadObj(path);
            benchmark::DoNotOptimize(mesh.get());
        }
    }
}

void textureFiles(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& name : kTextures) {
            // Only the file is read and parsed into a DDSImage here; no GL call is made, unlike
            // the textures benchmark.
            const DDSImage img = loadDDS(("assets/textures/" + name).c_str());
            benchmark::DoNotOptimize(img.data);
        }
    }
}

void textures(benchmark::State& state) {
    QuietStdout quiet;
    for (auto _ : state) {
        for (const std::string& name : kTextures) {
            // The texture is built and destroyed inside each pass, so the figure includes reading
            // the file and the GL work of creating the texture.
            const Texture texture(name);
            benchmark::DoNotOptimize(texture.getHandle());
        }
    }
    // Timing has stopped once the loop ends; this waits for queued GL work so that it does not
    // spill into the next benchmark's figures.
    glFinish();
}

void shaderFiles(benchmark::State& state) {
    for (auto _ : state) {
        // The nine programs name 19 non-empty files, and screen_vert.glsl is read four times per
        // iteration because four programs share it.
        for (const std::vector<std::string>& program : kPrograms) {
            for (const std::string& name : program) {
                if (name.empty()) {
                    continue;
                }
                std::string source;
                // A failed read marks the benchmark as skipped with this message.
                if (!readDataFile(shaderPath(name), kShaderFileLimit, source)) {
                    state.SkipWithError("a shader file cannot be read");
                }
                benchmark::DoNotOptimize(source.data());
            }
        }
    }
}

void shaders(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::vector<std::string>& program : kPrograms) {
            // Each program is compiled and linked from its files, then deleted straight away so
            // programs do not pile up in the context over the iterations.
            const Shader shader(shaderPath(program[0]), shaderPath(program[1]), shaderPath(program[2]));
            benchmark::DoNotOptimize(shader.getProgram());
            glDeleteProgram(shader.getProgram());
        }
    }
}

// The font's face as the text renderer opens it, with glyphs 0 to 127
// rasterised at 45 pixels; no GL.
void fontFile(benchmark::State& state) {
    for (auto _ : state) {
        FT_Library ft = nullptr;
        // A new FreeType library on each iteration, so opening it is part of the measured cost.
        FT_Init_FreeType(&ft);
        std::string bytes;
        FT_Face face = nullptr;
        // FT_New_Memory_Face reads from the caller's buffer without copying it, so bytes has to
        // stay alive until FT_Done_Face below.
        if (!readDataFile(kFont, kFontFileLimit, bytes) ||
            FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                               &face) != 0) {
            state.SkipWithError("the font cannot be read");
            break;
        }
        // A width of 0 tells FreeType to use the height, so glyphs are rasterised 45 pixels high.
        FT_Set_Pixel_Sizes(face, 0, 45);
        // Each of the 128 codes is loaded and rendered to a bitmap on the CPU.
        for (FT_ULong code = 0; code < 128; ++code) {
            FT_Load_Char(face, code, FT_LOAD_RENDER);
        }
        // The face is released before the library that owns it, the order FreeType requires.
        FT_Done_Face(face);
        FT_Done_FreeType(ft);
    }
}

void font(benchmark::State& state) {
    for (auto _ : state) {
        // Builds the glyph set with the same 45-pixel size that fontFile uses, including the GL
        // work; the size of the character table is kept live.
        const TextRenderer renderer(kFont, 45, nullptr);
        benchmark::DoNotOptimize(renderer.getCharacters().size());
    }
    glFinish();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The benchmark flags are parsed first, then the working directory is switched so every
    // relative asset path resolves; either failure ends the run with status 1 before anything is
    // registered.
    if (chdir(TAVIX_SOURCE_DIR) != 0 || !makeHiddenContext("bench_assets")) {
        std::fprintf(stderr, "needs the repository and an X display (run under xvfb-run)\n");
        return 1;
    }
    benchmark::RegisterBenchmark("assets/settings", settings)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("assets/models", models)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("assets/texture_files", textureFiles)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("assets/textures", textures)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("assets/shader_files", shaderFiles)->Unit(benchmark::kMicrosecond);
    // Shader and font builds are reported in milliseconds, the rest in microseconds.
    benchmark::RegisterBenchmark("assets/shaders", shaders)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("assets/font_file", fontFile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("assets/font", font)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
