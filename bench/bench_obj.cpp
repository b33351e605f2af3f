// OBJ loading: our loader next to tinyobjloader on the same files in the same
// run, for every game model and for two generated grids (a quarter and a full
// million triangles) that show how load time grows with file size. Then the
// face triangulation alone: every game model's faces, and one round face of
// up to 100,000 corners, convex and as a star.
#include "engine/objl/ObjFileLoader.h"

#include "bench/QuietOutput.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A wavy n x n grid of quads, two triangles each, with positions, texture
// coordinates and normals, written the way modelling tools write them.
void writeGrid(const std::string& path, int n)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(file, "# generated grid\no Grid\n");
    const int side = n + 1;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            std::fprintf(file, "v %.6f %.6f %.6f\n", x * 0.1, 0.25 * std::sin(x * 0.3) * std::cos(z * 0.2), z * 0.1);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            std::fprintf(file, "vt %.6f %.6f\n", double(x) / n, double(z) / n);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            std::fprintf(file, "vn %.6f %.6f %.6f\n", -0.1 * std::cos(x * 0.3), 0.99, 0.05 * std::sin(z * 0.2));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const int a = z * side + x + 1, b = a + 1, c = a + side, d = c + 1;
            std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, b, b, b);
            std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, c, c, c, d, d, d);
        }
    std::fclose(file);
}

void loadWithOurs(benchmark::State& state, const std::string& path)
{
    size_t triangles = 0;
    for (auto _ : state) {
        QuietCout quiet;
        objl::ObjFileLoader loader;
        loader.readObjFile(path);
        triangles = loader.indices.size() / 3;
        benchmark::DoNotOptimize(loader.vertices.data());
    }
    state.counters["triangles"] = double(triangles);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}

void loadWithTinyObj(benchmark::State& state, const std::string& path)
{
    size_t triangles = 0;
    for (auto _ : state) {
        tinyobj::ObjReader reader;
        tinyobj::ObjReaderConfig config;
        config.triangulate = true;
        config.mtl_search_path = fs::path(path).parent_path().string();
        reader.ParseFromFile(path, config);
        triangles = 0;
        for (const tinyobj::shape_t& shape : reader.GetShapes())
            triangles += shape.mesh.indices.size() / 3;
        benchmark::DoNotOptimize(reader.GetAttrib().vertices.data());
    }
    state.counters["triangles"] = double(triangles);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}

// The faces of a model file as the loader builds them, for timing the
// triangulation alone.
std::vector<std::vector<objl::Vertex>> facesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<objl::Vector3> positions, normals;
    std::vector<objl::Vector2> textureCoordinates;
    std::vector<std::vector<objl::Vertex>> faces;
    for (std::string line; std::getline(in, line);) {
        std::istringstream values(line);
        std::string token;
        values >> token;
        float x = 0, y = 0, z = 0;
        if (token == "v" && values >> x >> y >> z)
            positions.emplace_back(x, y, z);
        else if (token == "vt" && values >> x >> y)
            textureCoordinates.emplace_back(x, y);
        else if (token == "vn" && values >> x >> y >> z)
            normals.emplace_back(x, y, z);
        else if (token == "f") {
            faces.emplace_back();
            objl::ObjFileLoader::buildFaceVertices(faces.back(), positions, textureCoordinates, normals, line);
        }
    }
    return faces;
}

void triangulateFaces(benchmark::State& state, const std::vector<std::vector<objl::Vertex>>& faces)
{
    size_t triangles = 0;
    std::vector<uint32_t> indices;
    for (auto _ : state) {
        triangles = 0;
        for (const std::vector<objl::Vertex>& face : faces) {
            indices.clear();
            objl::ObjFileLoader::triangulate(indices, face);
            triangles += indices.size() / 3;
        }
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = double(triangles);
}

// One face of n corners on a circle of radius 1.4, every other corner
// pulled in to 1.2 for the star (those corners turn back).
std::vector<objl::Vertex> roundFace(size_t n, bool star)
{
    std::vector<objl::Vertex> face(n);
    for (size_t k = 0; k < n; ++k) {
        const double angle = 2 * 3.14159265358979 * double(k) / double(n);
        const double radius = star && k % 2 ? 1.2 : 1.4;
        face[k].position = objl::Vector3(float(radius * std::cos(angle)), 1.5f, float(-radius * std::sin(angle)));
    }
    return face;
}

// Keeps the mean time of every benchmark so that the ratios can be printed
// after the usual table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

struct Model {
    std::string name;
    std::string path;
};

void printSummary(const SummaryReporter& reporter, const std::vector<Model>& generated)
{
    const auto time = [&](const std::string& loader, const Model& m) {
        const auto found = reporter.seconds.find("obj_load/" + loader + "/" + m.name);
        return found == reporter.seconds.end() ? 0.0 : found->second;
    };
    std::printf("\n");
    for (const Model& m : generated) {
        const double ours = time("tavix", m), tiny = time("tinyobjloader", m);
        const double mb = double(fs::file_size(m.path)) / 1e6;
        if (ours > 0 && tiny > 0)
            std::printf("%-10s %7.1f MB  tavix %8.1f ms (%6.1f ms/MB)  tinyobjloader %8.1f ms  ratio tavix/tinyobjloader %.2f\n",
                        m.name.c_str(), mb, ours * 1e3, ours * 1e3 / mb, tiny * 1e3, ours / tiny);
    }
    if (generated.size() == 2 && time("tavix", generated[0]) > 0 && time("tavix", generated[1]) > 0) {
        const double sizeRatio = double(fs::file_size(generated[1].path)) / double(fs::file_size(generated[0].path));
        std::printf("file size x%.2f -> tavix load time x%.2f\n", sizeRatio,
                    time("tavix", generated[1]) / time("tavix", generated[0]));
    }
}

// Every game model's faces, and one large round face as a convex polygon and
// as a star, at several corner counts.
void registerTriangulation(const std::vector<Model>& models)
{
    for (const Model& m : models) {
        benchmark::RegisterBenchmark(("obj_triangulate/" + m.name).c_str(), triangulateFaces, facesOf(m.path))
            ->Unit(benchmark::kMicrosecond);
    }
    for (const bool star : {false, true}) {
        for (const size_t corners : {1000u, 10000u, 20000u, 100000u}) {
            const std::string name =
                std::string("obj_triangulate/") + (star ? "star_face/" : "round_face/") + std::to_string(corners);
            benchmark::RegisterBenchmark(name.c_str(), triangulateFaces,
                                         std::vector<std::vector<objl::Vertex>>{roundFace(corners, star)})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(corners > 10000 ? 1 : 5);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);

    std::vector<Model> models;
    const fs::path objects = fs::path(TAVIX_SOURCE_DIR) / "assets" / "objects";
    if (fs::is_directory(objects))
        for (const fs::directory_entry& entry : fs::directory_iterator(objects))
            if (entry.path().extension() == ".obj")
                models.push_back({entry.path().stem().string(), entry.path().string()});
    std::sort(models.begin(), models.end(), [](const Model& a, const Model& b) { return a.name < b.name; });

    std::string pattern = (fs::temp_directory_path() / "tavix-bench-obj-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    // 2 * 354 * 354 and 2 * 707 * 707 triangles: about 0.25 and 1 million.
    const std::vector<Model> generated = {{"grid_250k", (dir / "grid_250k.obj").string()},
                                          {"grid_1M", (dir / "grid_1M.obj").string()}};
    writeGrid(generated[0].path, 354);
    writeGrid(generated[1].path, 707);
    models.insert(models.end(), generated.begin(), generated.end());

    for (const Model& m : models) {
        // The large files need a few rounds for a stable figure.
        const double minSeconds = fs::file_size(m.path) > 10'000'000 ? 3.0 : 0.5;
        benchmark::RegisterBenchmark(("obj_load/tavix/" + m.name).c_str(), loadWithOurs, m.path)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(minSeconds);
        benchmark::RegisterBenchmark(("obj_load/tinyobjloader/" + m.name).c_str(), loadWithTinyObj, m.path)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(minSeconds);
    }

    registerTriangulation(std::vector<Model>(models.begin(), models.end() - long(generated.size())));

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, generated);
    benchmark::Shutdown();
    fs::remove_all(dir);
    return 0;
}
