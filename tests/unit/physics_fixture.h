#pragma once

// A small course for the physics tests: the game's ball, kinematic slabs and
// triangle-mesh floors in a real world, and a log of the contact reports.

#include "game/physics/PhysicsWorld.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace physics_test {

// One frame of the game at time scale 1.75.
constexpr float kStep = 1.75f / 60.0f;
constexpr float kBallRadius = 0.3f;

struct Report {
    phys::Actor* first;
    phys::Actor* second;
    std::vector<phys::ContactPoint> points;
};

inline phys::Actor* makeBall(phys::World& world, const glm::vec3& at, const glm::vec3& velocity = glm::vec3(0.0f))
{
    phys::Actor* ball = world.createDynamic(phys::Pose(at), phys::Geometry::sphere(kBallRadius), velocity);
    ball->setName("Player");
    ball->setMass(15.0f);
    return ball;
}

inline phys::Actor* makeSlab(phys::World& world, const phys::Pose& pose, const glm::vec3& halfExtents)
{
    phys::Actor* slab = world.createDynamic(pose, phys::Geometry::box(halfExtents), glm::vec3(0.0f));
    slab->setName("Ground");
    slab->setKinematic(true);
    return slab;
}

// A flat floor of 1 x 1 squares at height 0, two triangles each, facing up.
struct Grid {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
};

inline Grid floorGrid(int lengthX, int widthZ, float x0, float z0)
{
    Grid g;
    for (int i = 0; i <= lengthX; ++i) {
        for (int k = 0; k <= widthZ; ++k) {
            g.positions.emplace_back(x0 + float(i), 0.0f, z0 + float(k));
        }
    }
    const auto at = [&](int i, int k) { return std::uint32_t(i * (widthZ + 1) + k); };
    for (int i = 0; i < lengthX; ++i) {
        for (int k = 0; k < widthZ; ++k) {
            // Counter-clockwise seen from above.
            g.indices.insert(g.indices.end(), {at(i, k), at(i, k + 1), at(i + 1, k + 1)});
            g.indices.insert(g.indices.end(), {at(i, k), at(i + 1, k + 1), at(i + 1, k)});
        }
    }
    return g;
}

inline phys::Actor* makeMeshFloor(phys::World& world, int lengthX, int widthZ, float x0, float z0)
{
    const Grid g = floorGrid(lengthX, widthZ, x0, z0);
    phys::TriangleMeshGeometry* mesh = world.cookTriangleMesh(g.positions, g.indices);
    phys::Actor* floor = world.createStaticMesh(phys::Pose(), mesh);
    floor->setName("Ground");
    return floor;
}

// Records the reports of each step.
struct ContactLog {
    std::vector<Report> reports;

    void attach(phys::World& world)
    {
        world.setContactCallback([this](phys::Actor* a, phys::Actor* b, const phys::ContactPair& pair) {
            reports.push_back({a, b, pair.points});
        });
    }

    // The normals of the pair's points as seen from `self`: the way `self`
    // would have to move to get free of `other`. Empty when not touching.
    std::vector<glm::vec3> normalsSeenFrom(const phys::Actor* self, const phys::Actor* other) const
    {
        std::vector<glm::vec3> normals;
        for (const Report& r : reports) {
            const float sign = r.first == self && r.second == other   ? 1.0f
                               : r.first == other && r.second == self ? -1.0f
                                                                      : 0.0f;
            for (const phys::ContactPoint& p : r.points) {
                if (sign != 0.0f) {
                    normals.push_back(sign * p.normal);
                }
            }
        }
        return normals;
    }

    int pairsWith(const phys::Actor* a, const phys::Actor* b) const
    {
        int n = 0;
        for (const Report& r : reports) {
            n += (r.first == a && r.second == b) || (r.first == b && r.second == a);
        }
        return n;
    }
};

} // namespace physics_test
