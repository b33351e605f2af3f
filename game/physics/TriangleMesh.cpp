#include "game/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace phys {
namespace {

constexpr float kMeshMargin = 0.04f;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Keeps the triangles whose three corners exist and are finite.
std::vector<int> usableTriangles(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices)
{
    std::vector<int> kept;
    if (positions.size() > std::size_t(std::numeric_limits<int>::max())) {
        return kept;
    }
    kept.reserve(indices.size() - indices.size() % 3);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t* corner = &indices[t];
        const bool usable = std::all_of(corner, corner + 3, [&](std::uint32_t i) {
            return i < positions.size() && finite(positions[i]);
        });
        if (usable) {
            kept.insert(kept.end(), corner, corner + 3);
        }
    }
    return kept;
}

} // namespace

TriangleMeshGeometry* World::cookTriangleMesh(const std::vector<glm::vec3>& positions,
                                              const std::vector<std::uint32_t>& indices)
{
    auto* mesh = new TriangleMeshGeometry;
    impl_->meshes.push_back(mesh);
    mesh->indices = usableTriangles(positions, indices);
    if (mesh->indices.empty()) {
        std::fprintf(stderr, "[Physics] Triangle mesh without usable triangles: it will not collide\n");
        return mesh;
    }
    mesh->vertices.reserve(positions.size() * 3);
    for (const glm::vec3& p : positions) {
        mesh->vertices.insert(mesh->vertices.end(), {p.x, p.y, p.z});
    }
    mesh->triangles = std::make_unique<btTriangleIndexVertexArray>(
        int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)), int(positions.size()),
        mesh->vertices.data(), int(3 * sizeof(btScalar)));
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->triangles.get(), true, true);
    // Only triangles within the margin of the ball are tested: 0.04 gives a
    // mesh the same reach as any other shape (a pair counts as touching
    // within 0.04), and without a margin a resting ball loses its contact in
    // some steps.
    mesh->shape->setMargin(kMeshMargin);
    mesh->edgeInfo = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(mesh->shape.get(), mesh->edgeInfo.get());
    return mesh;
}

void World::releaseTriangleMesh(TriangleMeshGeometry* geometry)
{
    auto& meshes = impl_->meshes;
    if (std::find(meshes.begin(), meshes.end(), geometry) == meshes.end() || geometry->released) {
        return;
    }
    // Actors still built on it keep it until they are released.
    geometry->released = true;
    if (geometry->users == 0) {
        impl_->freeMesh(geometry);
    }
}

void World::Impl::dropMeshUser(TriangleMeshGeometry* mesh)
{
    if (mesh && --mesh->users == 0 && mesh->released) {
        freeMesh(mesh);
    }
}

void World::Impl::freeMesh(TriangleMeshGeometry* mesh)
{
    meshes.erase(std::find(meshes.begin(), meshes.end(), mesh));
    delete mesh;
}

} // namespace phys
