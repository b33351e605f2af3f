// CPU time of one physics step on a course the size of the game's levels:
// 40 kinematic boxes (a quarter of them moving every step), 10 static
// triangle-mesh pieces and the ball resting on the first slab. Then cooking:
// the game's cooked models, and what a model costs at start-up (loading and
// cooking, as a level does) with a face of many corners or a pile of
// triangles without area added to the obstacle model.

#include "engine/Mesh.h"
#include "game/physics/PhysicsWorld.h"

#include "bench/QuietOutput.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// A 1/60 s frame scaled by 1.75, the time scale bench_levels also sets: about 0.0292 s per step.
constexpr float kStep = 1.75f / 60.0f;

struct Grid {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
};

// A ramp-like piece: a gently curved strip of 20 x 5 squares.
Grid rampGrid()
{
    Grid g;
    const int nx = 20;
    const int nz = 5;
    for (int i = 0; i <= nx; ++i) {
        for (int k = 0; k <= nz; ++k) {
            // Heights follow 0.05 * i * i / 20, rising from 0 to 1.0 at the far end, across z from
            // -2.5 to 2.5.
            g.positions.emplace_back(float(i), 0.05f * float(i * i) / float(nx), float(k) - 2.5f);
        }
    }
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            // Vertices are stored with k varying fastest, so (i, k) sits at i * 6 + k; the full
            // strip has 21 * 6 = 126 vertices and 200 triangles.
            const auto at = [&](int a, int b) { return std::uint32_t(a * (nz + 1) + b); };
            g.indices.insert(g.indices.end(), {at(i, k), at(i, k + 1), at(i + 1, k + 1)});
            g.indices.insert(g.indices.end(), {at(i, k), at(i + 1, k + 1), at(i + 1, k)});
        }
    }
    return g;
}

struct Course {
    phys::World world;
    std::vector<phys::Actor*> moving;
    std::vector<glm::vec3> movingBase;
    phys::Actor* ball = nullptr;
    float time = 0.0f;

    Course()
    {
        world.setContactCallback([](phys::Actor*, phys::Actor*, const phys::ContactPair& pair) {
            benchmark::DoNotOptimize(pair.points.data());
        });
        // With i % 4 == 3 marking obstacles, 30 slabs and 10 obstacles are made; slabs 12 apart
        // with a half-width of 6 meet edge to edge.
        for (int i = 0; i < 40; ++i) {
            const bool slab = i % 4 != 3;
            const glm::vec3 at = slab ? glm::vec3(-200.0f + 12.0f * float(i), 0.0f, 0.0f)
                                      : glm::vec3(-200.0f + 12.0f * float(i), 2.5f, -3.0f);
            const glm::vec3 half = slab ? glm::vec3(6.0f, 1.0f, 5.0f) : glm::vec3(1.5f);
            phys::Actor* a = world.createDynamic(phys::Pose(at), phys::Geometry::box(half), glm::vec3(0.0f));
            a->setName(slab ? "Ground" : "Obstacle");
            // Every box is kinematic: the slabs never move, and the obstacles are driven only by
            // the targets that frame sets.
            a->setKinematic(true);
            if (!slab) {
                moving.push_back(a);
                movingBase.push_back(at);
            }
        }
        const Grid g = rampGrid();
        // Cooked once and shared by all ten static pieces placed 30 apart from x = 300.
        phys::TriangleMeshGeometry* ramp = world.cookTriangleMesh(g.positions, g.indices);
        for (int i = 0; i < 10; ++i) {
            world.createStaticMesh(phys::Pose(glm::vec3(300.0f + 30.0f * float(i), 0.0f, 0.0f)), ramp)
                ->setName("Ground");
        }
        // The first slab's top is at y = 1.0, so a sphere of radius 0.3 centred at 1.3 starts just
        // touching it.
        ball = world.createDynamic(phys::Pose(glm::vec3(-200.0f, 1.3f, 0.0f)), phys::Geometry::sphere(0.3f),
                                   glm::vec3(0.0f));
        ball->setName("Player");
        ball->setMass(15.0f);
        // Let the ball settle on its slab.
        for (int i = 0; i < 60; ++i) {
            // These 60 steps run in the constructor, before any timed loop begins.
            frame();
        }
    }

    void frame()
    {
        // Time advances before the targets are set, so each step moves the obstacles to where they
        // should be at its end.
        time += kStep;
        for (std::size_t i = 0; i < moving.size(); ++i) {
            // Each obstacle swings 3 units either side of its base along z, with its index as a
            // phase offset so they are not in step.
            const glm::vec3 at = movingBase[i] + glm::vec3(0.0f, 0.0f, 3.0f * std::sin(time + float(i)));
            moving[i]->setKinematicTarget(phys::Pose(at));
        }
        world.step(kStep);
    }
};

void BM_PhysicsStep(benchmark::State& state)
{
    Course course;
    for (auto _ : state) {
        course.frame();
    }
    // The ball's final height, to show whether it stayed on its slab through the run.
    state.counters["ball_y"] = course.ball->getPose().p.y;
}
// Ten repetitions, with only their mean, median and spread reported.
BENCHMARK(BM_PhysicsStep)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The ball rolling at the game's speed over a triangle-mesh floor: every
// step adds mesh contacts through the internal-edge correction.
void BM_PhysicsStepBallRollingOnMesh(benchmark::State& state)
{
    phys::World world;
    world.setContactCallback([](phys::Actor*, phys::Actor*, const phys::ContactPair& pair) {
        benchmark::DoNotOptimize(pair.points.data());
    });
    Grid g;
    const int nx = 200;
    const int nz = 6;
    for (int i = 0; i <= nx; ++i) {
        for (int k = 0; k <= nz; ++k) {
            g.positions.emplace_back(float(i), 0.0f, float(k) - 3.0f);
        }
    }
    // Same layout as rampGrid but flat: 201 * 7 = 1,407 vertices and 2,400 triangles spanning z
    // from -3 to 3.
    const auto at = [&](int a, int b) { return std::uint32_t(a * (nz + 1) + b); };
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            g.indices.insert(g.indices.end(), {at(i, k), at(i, k + 1), at(i + 1, k + 1)});
            g.indices.insert(g.indices.end(), {at(i, k), at(i + 1, k + 1), at(i + 1, k)});
        }
    }
    phys::TriangleMeshGeometry* floor = world.cookTriangleMesh(g.positions, g.indices);
    // The returned actor goes to DoNotOptimize so the otherwise unused result stays live.
    benchmark::DoNotOptimize(world.createStaticMesh(phys::Pose(), floor));
    phys::Actor* ball = world.createDynamic(phys::Pose(glm::vec3(1.0f, 0.3f, 0.2f)), phys::Geometry::sphere(0.3f),
                                            glm::vec3(5.0f, 0.0f, 0.0f));
    ball->setMass(15.0f);
    for (auto _ : state) {
        // At 5 units a second and about 0.146 units per step, the ball reaches x = 198 after
        // roughly 1,350 steps and is put back at the start.
        if (ball->getPose().p.x > float(nx) - 2.0f) {
            ball->setGlobalPose(phys::Pose(glm::vec3(1.0f, 0.3f, 0.2f)));
        }
        // Forward speed is reset on every step while the vertical speed is kept, so friction and
        // contacts cannot slow the ball down.
        ball->setLinearVelocity(glm::vec3(5.0f, ball->getLinearVelocity().y, 0.0f));
        world.step(kStep);
    }
    state.counters["ball_y"] = ball->getPose().p.y;
}
BENCHMARK(BM_PhysicsStepBallRollingOnMesh)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

namespace fs = std::filesystem;

std::string gameModel(const std::string& file) { return std::string(TAVIX_SOURCE_DIR) + "/assets/objects/" + file; }

void BM_CookGameModel(benchmark::State& state, const std::string& file)
{
    const QuietStdout quiet;
    // Loaded once, outside the loop, so only cooking is measured.
    const std::shared_ptr<Mesh> mesh = Mesh::loadObj(gameModel(file));
    phys::World world;
    for (auto _ : state) {
        phys::TriangleMeshGeometry* geometry = world.cookTriangleMesh(mesh->positions, mesh->indices);
        benchmark::DoNotOptimize(geometry);
        // Each cooked mesh is released at once, so the shared world does not collect one per
        // iteration.
        world.releaseTriangleMesh(geometry);
    }
    state.counters["triangles"] = double(mesh->indices.size() / 3);
}
BENCHMARK_CAPTURE(BM_CookGameModel, test, std::string("test.obj"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CookGameModel, ramp, std::string("ramp.obj"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CookGameModel, arrow, std::string("arrow.obj"))->Unit(benchmark::kMicrosecond);

// The obstacle model with something added, written once into a folder of
// its own that goes when the program ends.
class SpoiledModels {
public:
    SpoiledModels()
    {
        std::string pattern = (fs::temp_directory_path() / "tavix-bench-physics-XXXXXX").string();
        // mkdtemp replaces the X's in place, which is why the string's own buffer is passed, and
        // creates the folder under a unique name.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
    }
    // The single instance is a function-level static, so this runs at program exit.
    ~SpoiledModels() { fs::remove_all(dir_); }

    // kind "plain": the model as it is; "star_face": one face of n corners,
    // every other one turning back; "no_area": n faces "f 1 1 1".
    const std::string& path(const std::string& kind, long n)
    {
        // Results are cached by kind and count; std::map keeps references to its values valid, so
        // the returned reference outlives later inserts.
        const std::string name = kind + "_" + std::to_string(n) + ".obj";
        auto found = paths_.find(name);
        if (found != paths_.end())
            return found->second;
        std::ifstream in(gameModel("test.obj"));
        std::stringstream text;
        text << in.rdbuf();
        const std::string base = text.str();
        std::ostringstream obj;
        obj << base;
        if (kind == "star_face") {
            long first = 1;
            // Counts position lines that follow a newline ("\nv " matches neither vt nor vn), so
            // the new corners are numbered after the model's own vertices; with 8 such lines,
            // first is 9.
            for (std::size_t at = base.find("\nv "); at != std::string::npos; at = base.find("\nv ", at + 1))
                ++first;
            obj.precision(7);
            for (long k = 0; k < n; ++k) {
                const double angle = 6.283185307179586 * double(k) / double(n);
                // Even corners lie at radius 1.4 and odd ones at 1.2.
                const double radius = k % 2 ? 1.2 : 1.4;
                obj << "v " << radius * std::cos(angle) << " 1.5 " << -radius * std::sin(angle) << "\n";
            }
            obj << "f";
            for (long k = 0; k < n; ++k)
                obj << ' ' << first + k;
            obj << "\n";
        } else if (kind == "no_area") {
            // Each of these faces uses vertex 1 three times, so its triangle has no area.
            for (long k = 0; k < n; ++k)
                obj << "f 1 1 1\n";
        }
        const std::string file = (dir_ / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(file) << obj.str();
        return paths_[name] = file;
    }

private:
    fs::path dir_;
    std::map<std::string, std::string> paths_;
};

SpoiledModels& spoiledModels()
{
    static SpoiledModels models;
    return models;
}

// What a level pays at start-up for its obstacle model: reading the file
// (with its faces triangulated) and cooking the mesh for the physics.
void BM_ModelStartUp(benchmark::State& state, const std::string& kind)
{
    // The first call for a given kind and count writes the file, before timing starts.
    const std::string& path = spoiledModels().path(kind, state.range(0));
    const QuietStdout quiet;
    std::size_t triangles = 0;
    for (auto _ : state) {
        // A new World each iteration, so the cooked geometry is not released explicitly as in
        // BM_CookGameModel.
        phys::World world;
        const std::shared_ptr<Mesh> mesh = Mesh::loadObj(path);
        phys::TriangleMeshGeometry* geometry = world.cookTriangleMesh(mesh->positions, mesh->indices);
        benchmark::DoNotOptimize(geometry);
        triangles = mesh->indices.size() / 3;
    }
    state.counters["drawn_triangles"] = double(triangles);
}
// The count is not used for the plain kind; it only appears in the file name.
BENCHMARK_CAPTURE(BM_ModelStartUp, plain, std::string("plain"))->Arg(0)->Unit(benchmark::kMillisecond);
// A face of 100,000 corners is slow to triangulate, so each size is run exactly once.
BENCHMARK_CAPTURE(BM_ModelStartUp, star_face, std::string("star_face"))
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelStartUp, no_area, std::string("no_area"))
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
