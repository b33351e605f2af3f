// The committed models and textures stay sound: every model parses with valid
// indices, the solid ones are closed with outward faces, and every texture has
// a header the game reads and the data its size needs.
#include "engine/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vec3 = std::array<double, 3>;

std::string readFile(const std::string& relative) {
    std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Corner {
    long position, uv, normal; // 0-based
};

struct Model {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    size_t uvCount = 0;
    std::vector<std::vector<Corner>> faces;
    std::vector<std::string> mtllibs;
    std::vector<std::string> usemtls;
    std::vector<std::string> errors;
};

// Reads the subset of OBJ the game's files use; anything else is an error, so
// that the files stay plain enough for the game's loader.
Model parseObj(const std::string& text) {
    Model m;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.find('\r') != std::string::npos || line.find('\t') != std::string::npos ||
            line.find("  ") != std::string::npos || (!line.empty() && line.back() == ' ')) {
            m.errors.push_back(where + "not single blanks with LF line ends");
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key.empty() || key[0] == '#' || key == "o") continue;
        if (key == "v" || key == "vn") {
            Vec3 v{};
            if (!(words >> v[0] >> v[1] >> v[2])) m.errors.push_back(where + "needs three numbers");
            (key == "v" ? m.positions : m.normals).push_back(v);
        } else if (key == "vt") {
            double u = 0, w = 0;
            if (!(words >> u >> w)) m.errors.push_back(where + "needs two numbers");
            ++m.uvCount;
        } else if (key == "f") {
            std::vector<Corner> face;
            std::string token;
            while (words >> token) {
                Corner c{};
                char slash1 = 0, slash2 = 0;
                std::istringstream parts(token);
                if (!(parts >> c.position >> slash1 >> c.uv >> slash2 >> c.normal) || slash1 != '/' ||
                    slash2 != '/') {
                    m.errors.push_back(where + "corner " + token + " is not v/vt/vn");
                    continue;
                }
                face.push_back({c.position - 1, c.uv - 1, c.normal - 1});
            }
            m.faces.push_back(face);
        } else if (key == "mtllib" || key == "usemtl") {
            std::string name;
            words >> name;
            (key == "mtllib" ? m.mtllibs : m.usemtls).push_back(name);
        } else {
            m.errors.push_back(where + "unexpected statement " + key);
        }
    }
    return m;
}

Model loadModel(const std::string& name) {
    const std::string text = readFile("assets/objects/" + name);
    EXPECT_FALSE(text.empty()) << name << " is missing or empty";
    Model m = parseObj(text);
    for (const auto& error : m.errors) ADD_FAILURE() << name << " " << error;
    EXPECT_FALSE(m.faces.empty()) << name;
    bool inRange = true;
    for (const auto& face : m.faces) {
        EXPECT_GE(face.size(), 3u) << name;
        for (const auto& c : face) {
            inRange = inRange && c.position >= 0 && c.position < long(m.positions.size()) && c.uv >= 0 &&
                      c.uv < long(m.uvCount) && c.normal >= 0 && c.normal < long(m.normals.size());
        }
    }
    // Later checks look the corners up, so a model with a stray index keeps no faces.
    if (!inRange) {
        ADD_FAILURE() << name << ": a face names a vertex, texture coordinate or normal that does not exist";
        m.faces.clear();
    }
    return m;
}

// A closed surface uses every edge once in each direction; with counter-clockwise
// faces seen from outside, it encloses a positive volume and every face's
// normal from the file points the way of its winding.
void expectClosedAndOutward(const std::string& name, const Model& m) {
    std::map<std::pair<long, long>, int> edges;
    double volume = 0;
    for (const auto& face : m.faces) {
        const size_t n = face.size();
        for (size_t k = 0; k < n; ++k) ++edges[{face[k].position, face[(k + 1) % n].position}];
        const Vec3& a = m.positions[face[0].position];
        for (size_t k = 1; k + 1 < n; ++k) {
            const Vec3 winding = cross(m.positions[face[k].position] - a, m.positions[face[k + 1].position] - a);
            volume += dot(a, winding) / 6;
            for (size_t c : {size_t{0}, k, k + 1})
                EXPECT_GT(dot(winding, m.normals[face[c].normal]), 0) << name << ": normal against the winding";
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(count == 1 && reverse != edges.end() && reverse->second == 1)
            << name << ": edge " << edge.first << "-" << edge.second << " is not shared by two faces";
    }
    EXPECT_GT(volume, 0) << name << ": faces turn inwards";
}

std::pair<Vec3, Vec3> bounds(const Model& m) {
    Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const auto& p : m.positions)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    return {lo, hi};
}

TEST(AssetsModels, BallIsASphereOfTheBallsRadiusWithItsMaterial) {
    const Model ball = loadModel("ball.obj");
    for (const auto& p : ball.positions) EXPECT_NEAR(std::sqrt(dot(p, p)), 0.3, 1e-4);
    expectClosedAndOutward("ball.obj", ball);
    EXPECT_EQ(ball.mtllibs, std::vector<std::string>{"ball.mtl"});
    EXPECT_EQ(ball.usemtls, std::vector<std::string>{"ball"});
    const std::string mtl = readFile("assets/objects/ball.mtl");
    EXPECT_NE(mtl.find("newmtl ball\n"), std::string::npos);
    EXPECT_NE(mtl.find("map_Kd ball_texture.dds\n"), std::string::npos);
}

TEST(AssetsModels, TestCubeHasHalfExtentOneAndAHalfInQuads) {
    const Model cube = loadModel("test.obj");
    EXPECT_EQ(cube.faces.size(), 6u);
    for (const auto& face : cube.faces) EXPECT_EQ(face.size(), 4u);
    const auto [lo, hi] = bounds(cube);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(lo[k], -1.5);
        EXPECT_DOUBLE_EQ(hi[k], 1.5);
    }
    expectClosedAndOutward("test.obj", cube);
}

TEST(AssetsModels, RampAndArrowAreClosedSolids) {
    for (const char* name : {"ramp.obj", "arrow.obj"}) expectClosedAndOutward(name, loadModel(name));
}

// What the levels rely on: the ramp stands on its origin's height, lies beside
// the origin towards -z and reaches back over level 5's slab edge, and no part
// of its top is too steep for the ball to count as grounded on it; the arrow
// grows from its origin along +y.
TEST(AssetsModels, RampAndArrowSitWhereTheLevelsPlaceThem) {
    const Model ramp = loadModel("ramp.obj");
    for (const auto& n : ramp.normals) {
        if (n[1] > 0) {
            EXPECT_GT(n[1] / std::sqrt(dot(n, n)), 0.8) << "a ramp face steeper than 36.9 degrees";
        }
    }
    const auto [rampLo, rampHi] = bounds(ramp);
    EXPECT_DOUBLE_EQ(rampLo[1], 0.0);
    EXPECT_LT(rampLo[0], -2.28) << "the ramp must reach back over level 5's slab";
    EXPECT_NEAR((rampLo[2] + rampHi[2]) / 2, -2.0, 0.5);
    const auto [arrowLo, arrowHi] = bounds(loadModel("arrow.obj"));
    EXPECT_DOUBLE_EQ(arrowLo[1], 0.0);
    EXPECT_GT(arrowHi[1], 2.0);
}

// The game culls back faces, so what its loader makes of our faces (quads
// split into triangles included) must still turn every front outwards.
TEST(AssetsModels, LoadedTrianglesFaceTheWayOfTheirNormals) {
    for (const char* name : {"ball.obj", "test.obj", "ramp.obj", "arrow.obj"}) {
        SCOPED_TRACE(name);
        const auto mesh = Mesh::loadObj(std::string(TAVIX_SOURCE_DIR) + "/assets/objects/" + name);
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        int wrong = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const glm::vec3& a = mesh->positions[mesh->indices[i]];
            const glm::vec3 winding = glm::cross(mesh->positions[mesh->indices[i + 1]] - a,
                                                 mesh->positions[mesh->indices[i + 2]] - a);
            for (int k = 0; k < 3; ++k) wrong += glm::dot(winding, mesh->normals[mesh->indices[i + k]]) <= 0;
        }
        EXPECT_EQ(wrong, 0);
    }
}

uint32_t u32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(AssetsTextures, EveryTextureHasAHeaderAndTheDataItsSizeNeeds) {
    for (const char* name : {"ball_texture.dds", "test_texture.dds"}) {
        SCOPED_TRACE(name);
        const std::string dds = readFile(std::string("assets/textures/") + name);
        ASSERT_GE(dds.size(), 128u);
        EXPECT_EQ(dds.substr(0, 4), "DDS ");
        EXPECT_EQ(u32(dds, 4), 124u);
        EXPECT_EQ(u32(dds, 76), 32u);            // pixel format size
        EXPECT_NE(u32(dds, 80) & 0x4u, 0u);      // DDPF_FOURCC
        const std::string fourcc = dds.substr(84, 4);
        ASSERT_TRUE(fourcc == "DXT1" || fourcc == "DXT5") << fourcc;
        const uint32_t height = u32(dds, 12), width = u32(dds, 16);
        EXPECT_TRUE(width > 0 && height > 0 && width % 4 == 0 && height % 4 == 0) << width << "x" << height;
        const uint32_t blockSize = fourcc == "DXT1" ? 8 : 16;
        const uint32_t size = (width / 4) * (height / 4) * blockSize;
        EXPECT_EQ(u32(dds, 20), size);           // linear size
        EXPECT_GE(dds.size(), 128u + size);
    }
}

TEST(AssetsFont, FontIsATrueTypeFileWithItsLicence) {
    const std::string font = readFile("assets/fonts/robo.ttf");
    ASSERT_GE(font.size(), 4u);
    EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4));
    EXPECT_NE(readFile("assets/fonts/LICENSE").find("Apache License"), std::string::npos);
}

} // namespace
