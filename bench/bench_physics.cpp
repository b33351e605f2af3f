// CPU time of one physics step on a course the size of the game's levels:
// 40 kinematic boxes (a quarter of them moving every step), 10 static
// triangle-mesh pieces and the ball resting on the first slab.

#include "game/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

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
            g.positions.emplace_back(float(i), 0.05f * float(i * i) / float(nx), float(k) - 2.5f);
        }
    }
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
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
        for (int i = 0; i < 40; ++i) {
            const bool slab = i % 4 != 3;
            const glm::vec3 at = slab ? glm::vec3(-200.0f + 12.0f * float(i), 0.0f, 0.0f)
                                      : glm::vec3(-200.0f + 12.0f * float(i), 2.5f, -3.0f);
            const glm::vec3 half = slab ? glm::vec3(6.0f, 1.0f, 5.0f) : glm::vec3(1.5f);
            phys::Actor* a = world.createDynamic(phys::Pose(at), phys::Geometry::box(half), glm::vec3(0.0f));
            a->setName(slab ? "Ground" : "Obstacle");
            a->setKinematic(true);
            if (!slab) {
                moving.push_back(a);
                movingBase.push_back(at);
            }
        }
        const Grid g = rampGrid();
        phys::TriangleMeshGeometry* ramp = world.cookTriangleMesh(g.positions, g.indices);
        for (int i = 0; i < 10; ++i) {
            world.createStaticMesh(phys::Pose(glm::vec3(300.0f + 30.0f * float(i), 0.0f, 0.0f)), ramp)
                ->setName("Ground");
        }
        ball = world.createDynamic(phys::Pose(glm::vec3(-200.0f, 1.3f, 0.0f)), phys::Geometry::sphere(0.3f),
                                   glm::vec3(0.0f));
        ball->setName("Player");
        ball->setMass(15.0f);
        // Let the ball settle on its slab.
        for (int i = 0; i < 60; ++i) {
            frame();
        }
    }

    void frame()
    {
        time += kStep;
        for (std::size_t i = 0; i < moving.size(); ++i) {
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
    state.counters["ball_y"] = course.ball->getPose().p.y;
}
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
    const auto at = [&](int a, int b) { return std::uint32_t(a * (nz + 1) + b); };
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            g.indices.insert(g.indices.end(), {at(i, k), at(i, k + 1), at(i + 1, k + 1)});
            g.indices.insert(g.indices.end(), {at(i, k), at(i + 1, k + 1), at(i + 1, k)});
        }
    }
    phys::TriangleMeshGeometry* floor = world.cookTriangleMesh(g.positions, g.indices);
    benchmark::DoNotOptimize(world.createStaticMesh(phys::Pose(), floor));
    phys::Actor* ball = world.createDynamic(phys::Pose(glm::vec3(1.0f, 0.3f, 0.2f)), phys::Geometry::sphere(0.3f),
                                            glm::vec3(5.0f, 0.0f, 0.0f));
    ball->setMass(15.0f);
    for (auto _ : state) {
        if (ball->getPose().p.x > float(nx) - 2.0f) {
            ball->setGlobalPose(phys::Pose(glm::vec3(1.0f, 0.3f, 0.2f)));
        }
        ball->setLinearVelocity(glm::vec3(5.0f, ball->getLinearVelocity().y, 0.0f));
        world.step(kStep);
    }
    state.counters["ball_y"] = ball->getPose().p.y;
}
BENCHMARK(BM_PhysicsStepBallRollingOnMesh)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
