/*
 * Checks the exact output of the framework's teapot mesh helpers, its version text and its
 * uniform-name joiner against literal values. Positions and indices are compared bit for bit, with
 * no tolerance, so any change to how the mesh is built shows up here.
 */
#include "framework/Framework.h"
#include "framework/FrameworkShader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(TeapotMesh, PositionsAfterTheHalfTurn) {
    const std::vector<glm::vec3> p = teapotPositions();
    ASSERT_EQ(p.size(), 512u);
    EXPECT_EQ(p.front(), glm::vec3(0.0112664f, 0.188986f, 0.392027f));
    // The depth axis holds its zeros as a tiny number, turned with the rest.
    EXPECT_EQ(p.back(), glm::vec3(-0.884795f, 0.188986f, 9.72432e-10f));

    const auto [minX, maxX] = std::minmax_element(p.begin(), p.end(), [](auto a, auto b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(p.begin(), p.end(), [](auto a, auto b) { return a.y < b.y; });
    const auto [minZ, maxZ] = std::minmax_element(p.begin(), p.end(), [](auto a, auto b) { return a.z < b.z; });
    EXPECT_EQ(minX->x, -0.949096f); // the spout points to -x
    EXPECT_EQ(maxX->x, 0.851324f);
    EXPECT_EQ(minY->y, -0.48306f);
    EXPECT_EQ(maxY->y, 0.399f);
    EXPECT_EQ(minZ->z, -0.560038f);
    EXPECT_EQ(maxZ->z, 0.560038f);
}

TEST(TeapotMesh, IndicesMakeTwoTrianglesPerGridCell) {
    const std::vector<GLuint> i = teapotIndices();
    // 1728 indices are 576 triangles. The head and tail show rows four vertices wide, and the
    // counts fit 32 grids of 4 by 4: 32 * 16 = 512 vertices, and 32 * 9 cells * 2 triangles * 3 =
    // 1728.
    ASSERT_EQ(i.size(), 1728u);
    const std::vector<GLuint> head(i.begin(), i.begin() + 9);
    const std::vector<GLuint> tail(i.end() - 6, i.end());
    EXPECT_EQ(head, (std::vector<GLuint>{0, 5, 4, 0, 1, 5, 1, 6, 5}));
    EXPECT_EQ(tail, (std::vector<GLuint>{506, 511, 510, 506, 507, 511}));
    EXPECT_EQ(*std::max_element(i.begin(), i.end()), 511u);
}

TEST(FrameworkVersion, NamesTheFrameworkAndStep) {
    const std::string version = getFrameworkVersion();
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with check.
    EXPECT_EQ(version.rfind("Tavix Framework; Version Tavix ", 0), 0u);
    EXPECT_EQ(version.substr(version.size() - 8), "; Step 0");
}

TEST(UniformArrayName, JoinsArrayIndexAndMember) {
    EXPECT_EQ(uniformArrayName("lights", 0, "position"), "lights[0].position");
    EXPECT_EQ(uniformArrayName("lights", 12, "position"), "lights[12].position");
}

} // namespace
