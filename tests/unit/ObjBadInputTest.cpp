// Damaged and unusual OBJ and MTL files: the loader keeps every index inside
// its lists, skips what it cannot use and names the first bad line.
#include "engine/objl/ObjFileLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Joins the TAVIX_TEST_DATA_DIR macro, which must be defined at compile time, with the obj folder
// and the file name.
std::string fixture(const std::string& name)
{
    return std::string(TAVIX_TEST_DATA_DIR) + "/obj/" + name;
}

// One row per fixture: whether readObjFile reports success, the expected vertex and index counts,
// and a printf format of the warning with %s for the path.
struct BadObjCase {
    const char* file;
    bool loaded;
    size_t vertices;
    size_t indices;
    const char* warning; // Empty when the file loads without a warning.
};

// A count of 3 vertices and 3 indices means one triangle survives the bad lines. The last three
// files yield nothing, and readObjFile returns false for them.
const BadObjCase badObjCases[] = {
    {"index_zero.obj", true, 6, 6, "1 malformed line in '%s' (first at line 5)"},
    {"index_beyond_list.obj", true, 3, 3, "1 malformed line in '%s' (first at line 4)"},
    {"index_negative_beyond_list.obj", true, 3, 3, "1 malformed line in '%s' (first at line 4)"},
    {"index_not_number.obj", true, 3, 3, "2 malformed lines in '%s' (first at line 4)"},
    {"index_out_of_range.obj", true, 3, 3, "3 malformed lines in '%s' (first at line 4)"},
    {"texcoord_normal_missing.obj", true, 3, 3, "2 malformed lines in '%s' (first at line 5)"},
    {"short_lines.obj", true, 3, 3, "3 malformed lines in '%s' (first at line 1)"},
    {"not_numbers.obj", true, 4, 6, "3 malformed lines in '%s' (first at line 1)"},
    {"tabs_and_blanks.obj", true, 3, 3, ""},
    {"crlf.obj", true, 4, 6, ""},
    {"corner_parts.obj", true, 6, 6, ""},
    {"faces_too_small.obj", false, 0, 0, ""}, // faces without area are left out
    {"empty.obj", false, 0, 0, ""},
    {"only_positions.obj", false, 0, 0, ""},
};

class BadObjFile : public testing::TestWithParam<BadObjCase> {};

TEST_P(BadObjFile, LoadsWhatItCanAndKeepsIndicesInRange)
{
    const BadObjCase& c = GetParam();
    const std::string path = fixture(c.file);
    objl::ObjFileLoader loader;
    testing::internal::CaptureStdout();
    // readObjFile prints to stdout, so the output is captured and searched for the expected
    // warning.
    const bool loaded = loader.readObjFile(path);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(loader.vertices.size(), c.vertices);
    EXPECT_EQ(loader.indices.size(), c.indices);
    // Indices are checked in the loader's combined lists and also within each mesh, against that
    // mesh's own vertex list.
    for (uint32_t index : loader.indices)
        EXPECT_LT(index, loader.vertices.size());
    for (const objl::Mesh& mesh : loader.meshes)
        for (uint32_t index : mesh.indices)
            EXPECT_LT(index, mesh.vertices.size());

    // An empty warning string means the word Warning must appear nowhere in the log.
    if (*c.warning == '\0') {
        EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    } else {
        char expected[512];
        // The format's %s takes the fixture path. The whole line, with its '[OBJ] Warning: '
        // prefix and newline, must appear somewhere in the captured log.
        std::snprintf(expected, sizeof expected, c.warning, path.c_str());
        EXPECT_NE(log.find("[OBJ] Warning: " + std::string(expected) + "\n"), std::string::npos) << log;
    }
}

// Test names come from the file names, with dots turned into underscores, since gtest accepts only
// letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Fixtures, BadObjFile, testing::ValuesIn(badObjCases),
                         [](const testing::TestParamInfo<BadObjCase>& row) {
                             std::string name = row.param.file;
                             for (char& ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

// Loads a fixture and throws away its stdout so that warnings stay out of the test output, then
// returns the loader by value.
objl::ObjFileLoader load(const std::string& name)
{
    objl::ObjFileLoader loader;
    testing::internal::CaptureStdout();
    loader.readObjFile(fixture(name));
    testing::internal::GetCapturedStdout();
    return loader;
}

void expectVector(const objl::Vector3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// A short v, vt or vn line still takes its place in its list, so indices in later faces point at
// the entries the file meant.
TEST(BadObjValues, ShortLinesStillCountSoLaterIndicesKeepTheirMeaning)
{
    const objl::ObjFileLoader loader = load("short_lines.obj");
    ASSERT_EQ(loader.vertices.size(), 3u);
    expectVector(loader.vertices[0].position, 1, 2, 0);
    expectVector(loader.vertices[1].position, 1, 0, 0);
    EXPECT_EQ(loader.vertices[0].textureCoordinate.x, 0.5f);
    EXPECT_EQ(loader.vertices[0].textureCoordinate.y, 0.0f);
    expectVector(loader.vertices[2].normal, 1, 0, 0);
}

// A field that is not a number, or is out of float range, reads as 0, while good fields on the
// same line keep their values, as in (0, 2, 3).
TEST(BadObjValues, NonNumbersAndValuesOutOfFloatRangeReadAsZero)
{
    const objl::ObjFileLoader loader = load("not_numbers.obj");
    ASSERT_EQ(loader.vertices.size(), 4u);
    expectVector(loader.vertices[0].position, 0, 0, 0);
    expectVector(loader.vertices[1].position, 0, 2, 3);
    expectVector(loader.vertices[2].position, 0, 0, 0); // -1e-50 underflows to zero
}

TEST(BadObjValues, TabsAndRunsOfBlanksSeparateLikeOneBlank)
{
    const objl::ObjFileLoader loader = load("tabs_and_blanks.obj");
    ASSERT_EQ(loader.vertices.size(), 3u);
    expectVector(loader.vertices[0].position, 0, 0, 0);
    expectVector(loader.vertices[1].position, 1, 0, 0);
    expectVector(loader.vertices[2].position, 0, 1, 0);
}

TEST(BadObjValues, CarriageReturnsAreNotPartOfNamesOrPaths)
{
    const objl::ObjFileLoader loader = load("crlf.obj");
    ASSERT_EQ(loader.meshes.size(), 1u);
    // Names and map paths must arrive without the trailing carriage return of a CRLF line.
    EXPECT_EQ(loader.meshes[0].name, "Quad");
    EXPECT_EQ(loader.meshes[0].material.name, "red");
    EXPECT_EQ(loader.meshes[0].material.map_Kd, "red.dds");
    expectVector(loader.meshes[0].material.Kd, 1, 0, 0);
}

TEST(BadObjValues, CornersWithMoreThanThreePartsAreDropped)
{
    // A corner with more than three slash-separated parts is dropped, not read in part.
    const objl::ObjFileLoader loader = load("corner_parts.obj");
    ASSERT_EQ(loader.vertices.size(), 6u);
    expectVector(loader.vertices[0].position, 1, 0, 0);
    expectVector(loader.vertices[5].position, 0, 1, 0);
}

TEST(BadMtlFile, UnusableValuesLeaveTheFieldAsItWas)
{
    // Unusable values in an MTL file count as malformed lines but leave the field with the value
    // it already had, which is why Kd and Ka read 0 and map_Kd stays empty. The file as a whole
    // still loads.
    objl::ObjFileLoader loader;
    const std::string path = fixture("bad_values.mtl");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loader.readMaterialLibrary(path));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "[OBJ] Warning: 10 malformed lines in '" + path + "' (first at line 3)\n");

    ASSERT_EQ(loader.materials.size(), 1u);
    const objl::Material& m = loader.materials[0];
    EXPECT_EQ(m.name, "m");
    EXPECT_EQ(m.Ns, 5.0f);
    EXPECT_EQ(m.Ni, 1.5f);
    EXPECT_EQ(m.d, 0.0f);
    EXPECT_EQ(m.illum, 2);
    expectVector(m.Kd, 0, 0, 0);
    expectVector(m.Ka, 0, 0, 0);
    expectVector(m.Ks, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(m.map_Kd, "");
}

TEST(BadMtlFile, CrLfLinesAndMissingNames)
{
    objl::ObjFileLoader loader;
    EXPECT_TRUE(loader.readMaterialLibrary(fixture("crlf.mtl")));
    EXPECT_TRUE(loader.readMaterialLibrary(fixture("no_newmtl.mtl")));
    EXPECT_TRUE(loader.readMaterialLibrary(fixture("unnamed_material.mtl")));
    // Each library appends to the same materials list in load order, giving five materials across
    // the three files.
    ASSERT_EQ(loader.materials.size(), 5u);
    EXPECT_EQ(loader.materials[0].name, "red");
    EXPECT_EQ(loader.materials[0].map_Kd, "red.dds");
    // A library without newmtl still gives one material, without a name.
    EXPECT_EQ(loader.materials[1].name, "");
    expectVector(loader.materials[1].Kd, 1, 1, 1);
    EXPECT_EQ(loader.materials[1].Ns, 10.0f);
    EXPECT_EQ(loader.materials[2].name, "none");
    EXPECT_EQ(loader.materials[3].name, "a");
    EXPECT_EQ(loader.materials[4].name, "b");
}

} // namespace
