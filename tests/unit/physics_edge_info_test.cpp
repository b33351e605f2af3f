// The inner-edge information that keeps the ball from bumping at the edges
// between a mesh's triangles: the physics layer finds each triangle's
// neighbours through shared edges instead of Bullet's box queries, and must
// come to exactly what Bullet's own btGenerateInternalEdgeInfo does.

#include "engine/Mesh.h"
#include "engine/objl/ObjFileLoader.h"
#include "game/physics/WorldImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Triangles {
    std::string name;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
};

// A grid with hills and a crease, so that edges are flat, convex and concave.
Triangles bumpyGrid()
{
    Triangles t{"bumpy grid", {}, {}};
    const int n = 12;
    for (int i = 0; i <= n; ++i) {
        for (int k = 0; k <= n; ++k) {
            const float y = 0.3f * std::sin(0.9f * float(i)) * std::cos(0.7f * float(k)) + (i > 6 ? 0.5f : 0.0f);
            t.vertices.insert(t.vertices.end(), {float(i), y, float(k)});
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            const int a = i * (n + 1) + k, b = a + 1, c = a + n + 1, d = c + 1;
            t.indices.insert(t.indices.end(), {a, b, d, a, d, c});
        }
    }
    return t;
}

// A disc cut into slices round its centre: every slice's box holds the centre.
Triangles disc()
{
    Triangles t{"disc", {0, 0, 0}, {}};
    const int n = 300;
    for (int k = 0; k < n; ++k) {
        const float angle = 6.2831853f * float(k) / float(n);
        t.vertices.insert(t.vertices.end(), {std::cos(angle), 0.0f, -std::sin(angle)});
        t.indices.insert(t.indices.end(), {0, 1 + k, 1 + (k + 1) % n});
    }
    return t;
}

// A round face of many corners, triangulated as the game does: a fan of long
// thin triangles from one corner of the rim.
Triangles roundFace()
{
    Triangles t{"round face", {}, {}};
    std::vector<objl::Vertex> face(400);
    for (std::size_t k = 0; k < face.size(); ++k) {
        const float angle = 6.2831853f * float(k) / float(face.size());
        face[k].position = objl::Vector3(std::cos(angle), 0.5f, -std::sin(angle));
        t.vertices.insert(t.vertices.end(), {face[k].position.x, face[k].position.y, face[k].position.z});
    }
    std::vector<uint32_t> indices;
    objl::ObjFileLoader::triangulate(indices, face);
    t.indices.assign(indices.begin(), indices.end());
    return t;
}

// Corners given twice, 0.00004 to 0.00005 apart: Bullet counts corners
// closer than 0.0001 as shared. Pairs of triangles side by side, each a
// little further along, so that some pair has its two copies on either side
// of any grid the neighbours are looked up in.
Triangles nearlySharedCorners()
{
    Triangles t{"nearly shared corners", {}, {}};
    for (int i = 0; i < 24; ++i) {
        const float x = 3.0f * float(i) + 0.00005f * float(i);
        const int first = int(t.vertices.size() / 3);
        t.vertices.insert(t.vertices.end(), {x, 0, 0, x + 1, 0, 0, x, 0, 1});
        t.vertices.insert(t.vertices.end(), {x + 0.99996f, 0, 0.00003f, x + 0.00004f, 0, 0.99997f, x + 1, 0.5f, 1});
        t.indices.insert(t.indices.end(), {first, first + 2, first + 1, first + 3, first + 4, first + 5});
    }
    return t;
}

// The bumpy grid far from the origin, where whole cell numbers lie further
// apart than one and adding one to a cell number leaves it as it was.
Triangles farGrid()
{
    Triangles t = bumpyGrid();
    t.name = "grid far from the origin";
    const float base = 1e13f;
    const float spacing = 4194304.0f; // four float steps at that distance
    for (btScalar& v : t.vertices) {
        v = base + v * spacing;
    }
    return t;
}

Triangles gameModel(const std::string& file)
{
    const auto mesh = Mesh::loadObj(std::string(TAVIX_SOURCE_DIR) + "/assets/objects/" + file);
    Triangles t{file, {}, {}};
    for (const glm::vec3& p : mesh->positions) {
        t.vertices.insert(t.vertices.end(), {p.x, p.y, p.z});
    }
    t.indices.assign(mesh->indices.begin(), mesh->indices.end());
    return t;
}

TEST(PhysicsEdgeInfo, SameAsBulletsOwn)
{
    for (const Triangles& t : {bumpyGrid(), disc(), roundFace(), nearlySharedCorners(), farGrid(), gameModel("test.obj"),
                               gameModel("ramp.obj"), gameModel("arrow.obj")}) {
        SCOPED_TRACE(t.name);
        std::vector<btScalar> vertices = t.vertices;
        std::vector<int> indices = t.indices;
        btTriangleIndexVertexArray array(int(indices.size() / 3), indices.data(), int(3 * sizeof(int)),
                                         int(vertices.size() / 3), vertices.data(), int(3 * sizeof(btScalar)));
        btBvhTriangleMeshShape shape(&array, true, true);
        btTriangleInfoMap bullets;
        btGenerateInternalEdgeInfo(&shape, &bullets);
        btTriangleInfoMap ours;
        phys::generateInternalEdgeInfo(array, vertices, indices, ours);

        ASSERT_EQ(ours.size(), bullets.size());
        EXPECT_GT(ours.size(), 0);
        for (int i = 0; i < bullets.size(); ++i) {
            const btTriangleInfo& expected = *bullets.getAtIndex(i);
            const btTriangleInfo* found = ours.find(bullets.getKeyAtIndex(i));
            ASSERT_NE(found, nullptr) << "triangle " << bullets.getKeyAtIndex(i).getUid1();
            EXPECT_EQ(found->m_flags, expected.m_flags);
            EXPECT_EQ(found->m_edgeV0V1Angle, expected.m_edgeV0V1Angle);
            EXPECT_EQ(found->m_edgeV1V2Angle, expected.m_edgeV1V2Angle);
            EXPECT_EQ(found->m_edgeV2V0Angle, expected.m_edgeV2V0Angle);
        }
    }
}

} // namespace
