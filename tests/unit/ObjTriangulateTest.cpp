#include "engine/objl/ObjFileLoader.h"
#include "engine/objl/ObjText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using objl::Vector3;
using Indices = std::vector<uint32_t>;

Indices triangulate(const std::vector<Vector3>& corners)
{
    std::vector<objl::Vertex> face(corners.size());
    for (size_t k = 0; k < corners.size(); ++k)
        face[k].position = corners[k];
    Indices out;
    objl::ObjFileLoader::triangulate(out, face);
    return out;
}

// Twice the signed area in the xy plane, positive for counter-clockwise.
float signedArea2(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

TEST(ObjVector, ComparisonsAreExact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
    EXPECT_FALSE(Vector3(nan, 0, 0) == Vector3(nan, 0, 0));
    EXPECT_TRUE(Vector3(nan, 0, 0) != Vector3(nan, 0, 0));
    EXPECT_EQ(2.0f * Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3(2, 4, 6) / 2.0f, Vector3(1, 2, 3));
}

TEST(ObjVector, AnglesAndProjection)
{
    EXPECT_EQ(objl::angleBetween(Vector3(1, 0, 0), Vector3(2, 0, 0)), 0.0f);
    EXPECT_EQ(objl::angleBetween(Vector3(1, 0, 0), Vector3(-3, 0, 0)), std::acos(-1.0f));
    EXPECT_TRUE(std::isnan(objl::angleBetween(Vector3(), Vector3(1, 0, 0))));
    EXPECT_EQ(objl::project(Vector3(3, 4, 5), Vector3(0, 0, 2)), Vector3(0, 0, 5));
    EXPECT_EQ(objl::triangleNormal(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
}

TEST(ObjVector, PointInTriangleNeedsThePrismAndExactlyThePlane)
{
    const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    EXPECT_TRUE(objl::pointInTriangle(a, a, b, c));
    EXPECT_TRUE(objl::pointInTriangle(Vector3(0.5f, 0.5f, 0), a, b, c));
    EXPECT_TRUE(objl::pointInTriangle(Vector3(1, 0, 0), a, b, c)); // on an edge
    EXPECT_FALSE(objl::pointInTriangle(Vector3(2, 2, 0), a, b, c));
    EXPECT_FALSE(objl::pointInTriangle(Vector3(0.5f, 0.5f, 0.001f), a, b, c));
    EXPECT_FALSE(objl::pointInTriangle(Vector3(0.5f, 0, 0), a, b, Vector3(1, 0, 0))); // degenerate
}

struct FaceCase {
    const char* name;
    std::vector<Vector3> corners;
    Indices expected;
};

const FaceCase faceCases[] = {
    {"TwoCorners", {{0, 0, 0}, {1, 0, 0}}, {}},
    {"DegenerateTriangle", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2}},
    {"Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 3, 1, 2, 3}},
    {"ConvexPentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, {0, 1, 4, 1, 2, 4, 2, 3, 4}},
    {"ConvexHexagonIsAFanToTheLastCorner",
     {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}},
     {0, 1, 5, 1, 2, 5, 2, 3, 5, 3, 4, 5}},
    // Corner 0 lies on the line from corner 4 to corner 1: it is never an ear.
    {"StraightCornerIsSkipped", {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {0, 1, 2, 0, 2, 4, 2, 3, 4}},
    // The triangles at corners 0 and 1 hold corner 3, so corner 2 is the first ear.
    {"CornersWhoseTriangleHoldsAnotherCornerAreSkipped",
     {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}},
     {1, 2, 3, 0, 1, 4, 1, 3, 4}},
};

class Triangulation : public testing::TestWithParam<FaceCase> {};

TEST_P(Triangulation, GivesTheExpectedTriangles)
{
    EXPECT_EQ(triangulate(GetParam().corners), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Faces, Triangulation, testing::ValuesIn(faceCases),
                         [](const testing::TestParamInfo<FaceCase>& row) { return std::string(row.param.name); });

TEST(Triangulation, ConcaveFaceIsCoveredExactlyWithItsOwnWinding)
{
    // An L shape, counter-clockwise: area 3.
    const std::vector<Vector3> l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const Indices out = triangulate(l);
    ASSERT_EQ(out.size(), 12u);
    float area = 0;
    for (size_t t = 0; t < out.size(); t += 3) {
        const float a = signedArea2(l[out[t]], l[out[t + 1]], l[out[t + 2]]);
        EXPECT_GT(a, 0.0f) << "triangle " << t / 3;
        area += a / 2;
    }
    EXPECT_EQ(area, 3.0f);
}

TEST(Triangulation, RepeatedPositionsStillGiveWholeTriangles)
{
    // The face visits (1, 0, 0) twice, as polygons bridged to a hole do.
    const std::vector<Vector3> face = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {1, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const Indices out = triangulate(face);
    EXPECT_EQ(out.size() % 3, 0u);
    EXPECT_LE(out.size(), 12u);
    for (size_t t = 0; t < out.size(); t += 3) {
        EXPECT_NE(out[t], out[t + 1]);
        EXPECT_NE(out[t + 1], out[t + 2]);
        EXPECT_LT(out[t + 2], face.size());
    }
    // Every corner at one position: bounded output, no endless loop.
    EXPECT_EQ(triangulate(std::vector<Vector3>(50, Vector3(1, 1, 1))).size() % 3, 0u);
}

TEST(Triangulation, NonFiniteCornersEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Indices out = triangulate({{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}, {inf, 1, 0}, {0, nan, 0}, {0, 0, 0}});
    for (uint32_t index : out)
        EXPECT_LT(index, 6u);
    EXPECT_EQ(out.size() % 3, 0u);
}

TEST(ObjText, TokensAndSplitting)
{
    EXPECT_EQ(objl::leadingToken(""), "");
    EXPECT_EQ(objl::leadingToken(" \t "), "");
    EXPECT_EQ(objl::leadingToken("\t usemtl  red "), "usemtl");
    EXPECT_EQ(objl::afterLeadingToken("\t usemtl  red  light \t"), "red  light");
    EXPECT_EQ(objl::afterLeadingToken("newmtl"), "");
    EXPECT_EQ(objl::afterLeadingToken("newmtl  "), "");

    std::vector<std::string> out;
    objl::splitString("1 2 3", out, " ");
    EXPECT_EQ(out, (std::vector<std::string>{"1", "2", "3"}));
    objl::splitString("1//3", out, "/");
    EXPECT_EQ(out, (std::vector<std::string>{"1", "", "3"}));
    objl::splitString("/1/", out, "/");
    EXPECT_EQ(out, (std::vector<std::string>{"", "1"}));
    objl::splitString("1  2", out, " ");
    EXPECT_EQ(out, (std::vector<std::string>{"1", "", "2"}));
    objl::splitString("", out, " ");
    EXPECT_TRUE(out.empty());
    objl::splitString("a::b", out, "::");
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
}

TEST(ObjText, IndicesSelectOnlyExistingElements)
{
    const std::vector<Vector3> list = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(objl::elementByObjIndex(list, "1")->x, 1.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "3")->x, 3.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "-1")->x, 3.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "-3")->x, 1.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "+2")->x, 2.0f);
    EXPECT_EQ(objl::elementByObjIndex(list, "2abc")->x, 2.0f);
    for (const char* bad : {"0", "4", "-4", "", "x", "-", "4294967297", "-9223372036854775808", "99999999999999999999"})
        EXPECT_EQ(objl::elementByObjIndex(list, bad), nullptr) << bad;
    EXPECT_EQ(objl::elementByObjIndex(std::vector<objl::Vector2>{}, "1"), nullptr);
}

} // namespace
