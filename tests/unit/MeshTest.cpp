/*
 * Checks the mesh generators (box, quad, sphere, cylinder), the tangent computation and the OBJ
 * loader against exact counts, corners, winding and per-vertex list sizes. The helpers find
 * bounding corners and compare vectors with a tolerance. They also check that each triangle's
 * cross product points away from the origin, which is the centre of the generated shapes tested
 * here. expectConsistentLists holds the rule every mesh must keep: one normal, uv and tangent per
 * position, whole triangles, and indices inside the position list. The OBJ tests read
 * assets/objects relative to the working directory, plus one temporary file.
 */
#include "engine/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

glm::vec3 minCorner(const Mesh& m) {
    // Starts at +infinity so that the first position always replaces it; an empty mesh returns
    // infinity.
    glm::vec3 lo(INFINITY);
    for (const auto& p : m.positions) lo = glm::min(lo, p);
    return lo;
}

glm::vec3 maxCorner(const Mesh& m) {
    glm::vec3 hi(-INFINITY);
    for (const auto& p : m.positions) hi = glm::max(hi, p);
    return hi;
}

void expectVec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Outward winding: the triangle's normal points away from the shape's centre.
void expectOutwardWinding(const Mesh& m, size_t firstIndex, size_t count) {
    // Uses the centroid as the outward direction, which holds only for a shape centred on the
    // origin. The count must be a multiple of 3, or the last step reads past the triangle.
    for (size_t i = firstIndex; i < firstIndex + count; i += 3) {
        const glm::vec3 a = m.positions[m.indices[i]];
        const glm::vec3 b = m.positions[m.indices[i + 1]];
        const glm::vec3 c = m.positions[m.indices[i + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle at index " << i;
    }
}

void expectConsistentLists(const Mesh& m) {
    EXPECT_EQ(m.normals.size(), m.positions.size());
    EXPECT_EQ(m.uvs.size(), m.positions.size());
    EXPECT_EQ(m.tangents.size(), m.positions.size());
    EXPECT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t index : m.indices) EXPECT_LT(index, m.positions.size());
}

TEST(PiConstants, MatchFloatPi) {
    // PI must equal the literal float exactly, and TWO_PI must be exactly twice it.
    EXPECT_EQ(PI, 3.14159265f);
    EXPECT_EQ(TWO_PI, 2.0f * PI);
}

TEST(MeshBox, UnitBoxCountsSpanAndWinding) {
    const auto box = Mesh::createBox(1, 1, 1);
    // Each face has four vertices of its own, so it can carry its own normal and uvs: 6 × 4 = 24
    // positions, and 6 faces × 2 triangles × 3 = 36 indices.
    EXPECT_EQ(box->positions.size(), 24u);
    EXPECT_EQ(box->indices.size(), 36u);
    expectConsistentLists(*box);
    // createBox takes half extents, so 1 gives corners at ±1.
    expectVec(minCorner(*box), glm::vec3(-1));
    expectVec(maxCorner(*box), glm::vec3(1));
    // These spot checks pin the vertex order. Face f starts at index 4·f, so positions 0 and 8 are
    // the same corner on the first and third faces.
    expectVec(box->positions[0], {-1, -1, -1});
    expectVec(box->positions[1], {-1, -1, 1});
    expectVec(box->positions[8], {-1, -1, -1});
    expectVec(box->positions[10], {-1, 1, -1});
    expectVec(box->positions[17], {-1, 1, -1});
    expectOutwardWinding(*box, 0, 36);
}

TEST(MeshBox, HalfExtentsScalePositionsButNotNormals) {
    const auto box = Mesh::createBox(2, 0.5f, 3);
    expectVec(minCorner(*box), {-2, -0.5f, -3});
    expectVec(maxCorner(*box), {2, 0.5f, 3});
    // Faces come in the order -y, +y, -x, +x, -z, +z, four vertices each, and every face repeats
    // the same uv pattern. Normals are compared with zero tolerance.
    const glm::vec3 faceNormals[6] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    const glm::vec2 faceUvs[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (size_t v = 0; v < 24; ++v) {
        expectVec(box->normals[v], faceNormals[v / 4], 0.0f);
        EXPECT_EQ(box->uvs[v], faceUvs[v % 4]);
        // Each vertex lies on its own face.
        EXPECT_GT(glm::dot(box->positions[v], box->normals[v]), 0.0f);
    }
}

TEST(MeshQuad, CornersAndTextureCoordinates) {
    const auto quad = Mesh::createQuad(2, 2);
    ASSERT_EQ(quad->positions.size(), 4u);
    // A 2 by 2 quad is centred on the origin in the z = 0 plane. Each uv is its corner mapped from
    // [-1, 1] to [0, 1], so (-1, 1) gives (0, 1).
    const glm::vec3 corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quad->positions[i], corners[i]);
        EXPECT_EQ(quad->uvs[i], (glm::vec2(corners[i]) + 1.0f) / 2.0f);
        EXPECT_EQ(quad->normals[i], glm::vec3(0, 0, -1));
    }
    EXPECT_EQ(quad->indices, (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
    // Both triangles face +z.
    for (size_t i = 0; i < 6; i += 3) {
        const glm::vec3 a = quad->positions[quad->indices[i]];
        const glm::vec3 n =
            glm::cross(quad->positions[quad->indices[i + 1]] - a, quad->positions[quad->indices[i + 2]] - a);
        EXPECT_GT(n.z, 0.0f);
    }
    const auto wide = Mesh::createQuad(4, 1);
    // createQuad(4, 1) puts the last corner at half the width and half the height: (2, 0.5).
    expectVec(wide->positions[3], {2, 0.5f, 0});
}

TEST(MeshSphere, GameSphereCountsPolesAndRadius) {
    // The second argument counts stacks and the third slices, giving 33 × 33 = 1089 positions. The
    // 6138 indices are 3 × (2 × 30 × 33 + 2 × 33): two triangles per column in each of the 30
    // inner bands, counting the seam column, plus 33 triangles in each cap.
    const auto sphere = Mesh::createSphere(0.3f, 32, 32);
    EXPECT_EQ(sphere->positions.size(), 1089u);
    EXPECT_EQ(sphere->indices.size(), 6138u);
    expectConsistentLists(*sphere);
    // 1023 is the first top copy, 1056 the first bottom copy.
    expectVec(sphere->positions[1023], {0, 0.3f, 0}, 0.0f);
    // 1022 is the last vertex of the ring just below the top copies, and 990 is the first vertex
    // of that ring, so the seam vertex repeats the ring's start.
    expectVec(sphere->positions[1022], sphere->positions[31 * 33 - 1 - 32]);
    expectVec(sphere->positions[1056], {0, -0.3f, 0}, 0.0f);
    EXPECT_EQ(sphere->uvs[1023], glm::vec2(0, 1));
    EXPECT_EQ(sphere->uvs[1056], glm::vec2(0, 0));
    for (const auto& p : sphere->positions) EXPECT_NEAR(glm::length(p), 0.3f, 1e-5f);

    // Every bottom triangle uses the first bottom copy; no other copy is used.
    std::vector<int> uses(sphere->positions.size(), 0);
    for (uint32_t index : sphere->indices) ++uses[index];
    // Beyond the bottom cap, each of the 33 top copies is used by exactly one triangle, and the
    // index list opens with the bottom cap.
    EXPECT_EQ(uses[1056], 33);
    for (size_t k = 1057; k < 1089; ++k) EXPECT_EQ(uses[k], 0) << k;
    for (size_t k = 1023; k < 1056; ++k) EXPECT_EQ(uses[k], 1) << k;
    EXPECT_EQ(sphere->indices[0], 1056u);
}

TEST(MeshSphere, TrianglesAwayFromTheSeamRunOutwards) {
    // A small 8 by 6 sphere keeps the loop short. Because the sphere is centred on the origin, a +
    // b + c serves as the outward direction.
    const auto sphere = Mesh::createSphere(1.0f, 8, 6);
    for (size_t i = 0; i < sphere->indices.size(); i += 3) {
        const glm::vec3 a = sphere->positions[sphere->indices[i]];
        const glm::vec3 b = sphere->positions[sphere->indices[i + 1]];
        const glm::vec3 c = sphere->positions[sphere->indices[i + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-6f) continue; // the seam's degenerate column
        EXPECT_GT(glm::dot(n, a + b + c), 0.0f) << "triangle at index " << i;
    }
}

TEST(MeshSphere, SmallStackCounts) {
    // One stack still yields two rings (2 × 6 = 12 positions) but no triangles. Two stacks give
    // only the two caps: 2 × 5 triangles = 30 indices.
    const auto one = Mesh::createSphere(1.0f, 1, 5);
    EXPECT_EQ(one->positions.size(), 12u);
    EXPECT_TRUE(one->indices.empty());
    const auto two = Mesh::createSphere(1.0f, 2, 4);
    EXPECT_EQ(two->positions.size(), 15u);
    EXPECT_EQ(two->indices.size(), 30u);
    expectConsistentLists(*two);
    // Degenerate requests give an empty mesh instead of wrapping around.
    EXPECT_TRUE(Mesh::createSphere(1.0f, 0, 8)->positions.empty());
    EXPECT_TRUE(Mesh::createSphere(1.0f, 8, 0)->positions.empty());
}

TEST(MeshCylinder, CountsCapsAndWinding) {
    const auto cylinder = Mesh::createCylinder(2.0f, 0.5f, 16);
    // Gives 2 + 4 × 17 = 70 positions and 12 indices (four triangles) per segment. The first
    // argument is the full height, so y runs from -1 to 1, while the second is the radius.
    EXPECT_EQ(cylinder->positions.size(), 2u + 4u * 17u);
    EXPECT_EQ(cylinder->indices.size(), 12u * 16u);
    expectConsistentLists(*cylinder);
    expectVec(minCorner(*cylinder), {-0.5f, -1, -0.5f});
    expectVec(maxCorner(*cylinder), {0.5f, 1, 0.5f});
    expectOutwardWinding(*cylinder, 0, cylinder->indices.size());
    // Zero segments give no triangles.
    EXPECT_TRUE(Mesh::createCylinder(1.0f, 1.0f, 0)->indices.empty());
}

TEST(MeshTangents, OneTangentPerTriangleLastOneWins) {
    Mesh m;
    m.positions = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {9, 9, 9}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
    m.normals.resize(5);
    // The first triangle's u runs along +x, the second's along +z; the
    // trailing index (4) makes no triangle.
    m.indices = {0, 1, 2, 0, 2, 3, 4};
    // Each triangle's tangent is written to all three of its corners, and later triangles
    // overwrite earlier ones. Vertices 0 and 2 end with the second triangle's (0, 0, 4), because
    // its Δu of 1 runs along the edge to (0, 0, 4). Vertex 1 keeps the first triangle's (2, 0, 0),
    // and vertex 4 stays zero.
    m.computeTangents();
    ASSERT_EQ(m.tangents.size(), 5u);
    EXPECT_EQ(m.tangents[1], glm::vec3(2, 0, 0));
    EXPECT_EQ(m.tangents[0], glm::vec3(0, 0, 4));
    EXPECT_EQ(m.tangents[2], glm::vec3(0, 0, 4));
    EXPECT_EQ(m.tangents[3], glm::vec3(0, 0, 4));
    EXPECT_EQ(m.tangents[4], glm::vec3(0, 0, 0));
}

TEST(MeshTangents, NotNormalisedAndTrailingIndicesIgnored) {
    Mesh m;
    m.positions = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 1}};
    m.uvs = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0, 0}};
    m.indices = {0, 1, 2, 3, 3};
    // An edge of (4, 0, 0) over a Δu of 0.5 gives (8, 0, 0): the tangent is the position change
    // per unit of u, left unnormalised. The two trailing indices make no triangle, so vertex 3
    // stays zero.
    m.computeTangents();
    EXPECT_EQ(m.tangents[0], glm::vec3(8, 0, 0));
    EXPECT_EQ(m.tangents[3], glm::vec3(0, 0, 0));
}

TEST(MeshTangents, OutOfRangeIndicesAreSkipped) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    // Index 7 lies past the three positions, so the whole triangle is skipped and every tangent
    // stays zero.
    m.indices = {0, 1, 7};
    m.computeTangents();
    EXPECT_EQ(m.tangents, std::vector<glm::vec3>(3, glm::vec3(0)));
}

TEST(MeshTangents, BoxTangentsFollowTheTextureU) {
    const auto box = Mesh::createBox(1, 1, 1);
    for (size_t v = 0; v < 24; ++v) {
        // Each box vertex gets a finite, non-zero tangent that lies in the plane of its face.
        EXPECT_TRUE(std::isfinite(box->tangents[v].x)) << v;
        EXPECT_NEAR(glm::dot(box->tangents[v], box->normals[v]), 0.0f, 1e-5f) << v;
        EXPECT_GT(glm::length(box->tangents[v]), 0.0f) << v;
    }
}

TEST(MeshObj, EveryShippedModelBecomesOneConsistentMesh) {
    int seen = 0;
    // The path is relative, so the test must run from a directory that contains assets/objects.
    // The count of models seen stops the test from passing when the loop finds nothing.
    for (const auto& entry : std::filesystem::directory_iterator("assets/objects")) {
        if (entry.path().extension() != ".obj") continue;
        const auto mesh = Mesh::loadObj(entry.path().string());
        EXPECT_FALSE(mesh->positions.empty()) << entry.path();
        expectConsistentLists(*mesh);
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST(MeshObj, MissingFileGivesAnEmptyMesh) {
    // The loader still returns a mesh, with every list empty.
    const auto mesh = Mesh::loadObj("assets/objects/no_such_model.obj");
    EXPECT_TRUE(mesh->positions.empty());
    EXPECT_TRUE(mesh->indices.empty());
    EXPECT_TRUE(mesh->tangents.empty());
}

TEST(MeshObj, FaceCornersKeepTheirAttributesUnchanged) {
    const std::string path = ::testing::TempDir() + "tavix_mesh_quad.obj";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // One four-cornered face gives each corner its own uv and a shared normal of (0, 0, 5).
        // The loader splits it into two triangles (6 indices) but keeps four positions.
        std::fputs("v 0 0 0\nv 2 0 0\nv 2 3 0\nv 0 3 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 5\n"
                   "f 1/1/1 2/2/1 3/3/1 4/4/1\n",
                   f);
        std::fclose(f);
    }
    const auto mesh = Mesh::loadObj(path);
    // The file is removed before any assertion, so a failing ASSERT cannot leave it behind.
    std::remove(path.c_str());
    ASSERT_EQ(mesh->positions.size(), 4u);
    EXPECT_EQ(mesh->positions[2], glm::vec3(2, 3, 0));
    EXPECT_EQ(mesh->uvs[3], glm::vec2(0, 1));
    EXPECT_EQ(mesh->normals[0], glm::vec3(0, 0, 5)); // not normalised
    EXPECT_EQ(mesh->indices.size(), 6u);
    expectConsistentLists(*mesh);
    // u runs along +x over 2 units.
    EXPECT_EQ(mesh->tangents[0], glm::vec3(2, 0, 0));
}

} // namespace
