#include "game/physics/WorldImpl.h"

#include "framework/DataFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace phys {
namespace {

constexpr float kMeshMargin = 0.04f;
constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

// Both searches for the neighbours of a mesh's triangles give the same
// inner-edge information. Bullet's own costs one test for each pair of
// triangles whose boxes overlap, which grows with the square of the count
// where many overlap, but it needs no table: for a few dozen triangles it is
// the quicker.
constexpr std::size_t kBulletsEdgeSearchUpTo = 64;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the triangle has an area: its corners are neither the same nor on
// one line. Worked out in double precision, where the differences and
// products of float coordinates can neither overflow nor vanish: in float,
// corners far apart on one line give a cross product of infinities and NaN,
// which is not zero.
bool hasArea(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    const glm::dvec3 u = glm::dvec3(b) - glm::dvec3(a);
    const glm::dvec3 v = glm::dvec3(c) - glm::dvec3(a);
    return glm::cross(u, v) != glm::dvec3(0.0);
}

// The size of the box around the corners the triangles use, in float as
// Bullet measures it: not finite for a mesh wider than a float can hold.
glm::vec3 extent(const std::vector<glm::vec3>& positions, const std::vector<int>& indices)
{
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (const int i : indices) {
        low = glm::min(low, positions[std::size_t(i)]);
        high = glm::max(high, positions[std::size_t(i)]);
    }
    return high - low;
}

// A triangle's corners from its smallest position on, in its own turn, so
// that the same triangle listed from another corner compares equal.
struct TriangleKey {
    glm::vec3 corner[3];

    TriangleKey(const std::vector<glm::vec3>& positions, const std::uint32_t* indices)
    {
        int first = 0;
        for (int k = 1; k < 3; ++k) {
            if (lessByPosition(positions[indices[k]], positions[indices[first]])) {
                first = k;
            }
        }
        for (int k = 0; k < 3; ++k) {
            // +0 turns -0 into 0, which compares equal to it anyway.
            corner[k] = positions[indices[(first + k) % 3]] + glm::vec3(0.0f);
        }
    }

    static bool lessByPosition(const glm::vec3& a, const glm::vec3& b)
    {
        if (a.x != b.x) {
            return a.x < b.x;
        }
        if (a.y != b.y) {
            return a.y < b.y;
        }
        return a.z < b.z;
    }

    bool operator==(const TriangleKey& other) const
    {
        return corner[0] == other.corner[0] && corner[1] == other.corner[1] && corner[2] == other.corner[2];
    }

    // The same for a triangle listed from any corner (and, which the key
    // then tells apart, for the triangle turned over).
    static std::uint64_t hash(const std::vector<glm::vec3>& positions, const std::uint32_t* indices)
    {
        std::uint64_t sum = 0;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = positions[indices[k]] + glm::vec3(0.0f); // -0 as 0
            std::uint32_t bits[3];
            std::memcpy(bits, &p[0], sizeof bits);
            std::uint64_t h = ((std::uint64_t(bits[0]) << 32) | bits[1]) * 0xFF51AFD7ED558CCDull;
            h ^= (h >> 29) ^ (std::uint64_t(bits[2]) * 0xC4CEB9FE1A85EC53ull);
            sum += h ^ (h >> 32);
        }
        return sum;
    }
};

// Keeps the triangles that can touch anything, each once: all three corners
// exist and are finite, the triangle has an area (repeated corners give it
// none), and no earlier triangle has the same corners in the same turn.
// Bullet's mesh tools find a triangle's neighbours through the boxes around
// triangles, so thousands of triangles in one place, which add nothing to
// the surface, would cost time that grows with their square.
std::vector<int> usableTriangles(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices)
{
    std::vector<int> kept;
    const std::size_t count = indices.size() / 3;
    if (positions.size() > std::size_t(std::numeric_limits<int>::max()) ||
        count > std::numeric_limits<std::uint32_t>::max() / 2) {
        return kept;
    }
    // The triangles kept so far, by hash, in a table of twice as many slots.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t triangle = kEmpty;
    };
    std::size_t size = 1;
    while (size < 2 * count) {
        size *= 2;
    }
    std::vector<Slot> table(size);
    kept.reserve(3 * count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint32_t* corner = &indices[3 * t];
        const bool present = std::all_of(corner, corner + 3, [&](std::uint32_t i) {
            return i < positions.size() && finite(positions[i]);
        });
        if (!present) {
            continue;
        }
        if (!hasArea(positions[corner[0]], positions[corner[1]], positions[corner[2]])) {
            continue;
        }
        const std::uint64_t hash = TriangleKey::hash(positions, corner);
        std::size_t slot = hash & (size - 1);
        bool repeated = false;
        for (; table[slot].triangle != kEmpty; slot = (slot + 1) & (size - 1)) {
            if (table[slot].hash == hash &&
                TriangleKey(positions, corner) == TriangleKey(positions, &indices[3 * std::size_t(table[slot].triangle)])) {
                repeated = true;
                break;
            }
        }
        if (!repeated) {
            table[slot] = {hash, std::uint32_t(t)};
            kept.insert(kept.end(), corner, corner + 3);
        }
    }
    return kept;
}

// "Triangle mesh" alone, or followed by the model's name in quotes.
std::string meshTitle(const std::string& name)
{
    return name.empty() ? std::string("Triangle mesh") : "Triangle mesh '" + loggedName(name) + "'";
}

} // namespace

TriangleMeshGeometry* World::cookTriangleMesh(const std::vector<glm::vec3>& positions,
                                              const std::vector<std::uint32_t>& indices, const std::string& name)
{
    auto* mesh = new TriangleMeshGeometry;
    impl_->meshes.push_back(mesh);
    mesh->indices = usableTriangles(positions, indices);
    const std::size_t triangles = mesh->indices.size() / 3;
    if (triangles == 0) {
        std::fprintf(stderr, "[Physics] %s without usable triangles: it will not collide\n", meshTitle(name).c_str());
        return mesh;
    }
    if (triangles > kMaxMeshTriangles) {
        std::fprintf(stderr, "[Physics] %s has %zu triangles, more than the %zu one mesh can hold: it will not collide\n",
                     meshTitle(name).c_str(), triangles, kMaxMeshTriangles);
        std::vector<int>().swap(mesh->indices);
        return mesh;
    }
    // Bullet's tree stores each triangle's box in steps of the mesh's own
    // box: an infinite one leaves no step to take.
    if (!finite(extent(positions, mesh->indices))) {
        std::fprintf(stderr, "[Physics] %s is wider than a float can hold: it will not collide\n",
                     meshTitle(name).c_str());
        std::vector<int>().swap(mesh->indices);
        return mesh;
    }
    static_assert(sizeof(glm::vec3) == 3 * sizeof(btScalar), "positions are copied as rows of three floats");
    mesh->vertices.resize(positions.size() * 3);
    std::memcpy(mesh->vertices.data(), positions.data(), positions.size() * sizeof(glm::vec3));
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
    if (triangles <= kBulletsEdgeSearchUpTo) {
        btGenerateInternalEdgeInfo(mesh->shape.get(), mesh->edgeInfo.get());
    } else {
        generateInternalEdgeInfo(*mesh->triangles, mesh->vertices, mesh->indices, *mesh->edgeInfo);
        mesh->shape->setTriangleInfoMap(mesh->edgeInfo.get());
    }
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
