/*
 * Checks the OBJ and MTL reader end to end: each test writes text into the fixture's temporary
 * directory, reads it, and compares the loader's flattened vertices and indices, its per-object
 * meshes, its materials and the captured standard output. Faces share no vertices, so each face
 * corner becomes its own vertex and indices keep counting across faces, objects and material
 * sections.
 */
#include "ObjModelFixture.h"
#include "engine/objl/ObjFileLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ObjLoader : public tavixtest::ObjModelTest {};

// Three positions and no face, so face indices 1 to 3 pick (0,0,0), (1,0,0) and (0,1,0).
const char* const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

void expectVector(const objl::Vector3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// Corners 1, 2 and 4 give (0,0,0), (1,0,0) and (2,3,5); unused position 3 adds no vertex. The
// computed normal is cross(p0 - p1, p2 - p1) = cross((-1,0,0), (1,3,5)) = (0,5,-3), left
// unnormalized and given to all three corners.
TEST_F(ObjLoader, TriangleWithoutNormalsGetsTheBackFacingFaceNormal)
{
    ASSERT_TRUE(load("t.obj", std::string(triangle) + "v 2 3 5\nf 1 2 4\n"));
    ASSERT_EQ(loader.vertices.size(), 3u);
    EXPECT_EQ(loader.indices, (std::vector<uint32_t>{0, 1, 2}));
    const objl::Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 3, 5);
    const objl::Vector3 expected = objl::cross(p0 - p1, p2 - p1);
    for (const objl::Vertex& v : loader.vertices) {
        EXPECT_EQ(v.normal, expected);
        EXPECT_EQ(v.textureCoordinate.x, 0.0f);
        EXPECT_EQ(v.textureCoordinate.y, 0.0f);
    }
    expectVector(loader.vertices[2].position, 2, 3, 5);
}

// Each face's indices start at the count of vertices already emitted: triangle 0 to 2, quad 3 to
// 6, pentagon 7 to 11, so 3 + 4 + 5 = 12 vertices. Both convex faces split as a fan towards their
// last corner.
TEST_F(ObjLoader, FacesOfThreeFourAndFiveCornersAreOffsetByEarlierVertices)
{
    ASSERT_TRUE(load("t.obj",
                     "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\n"
                     "f 1 2 3\nf 1 2 3 4\nf 1 2 3 4 5\n"));
    EXPECT_EQ(loader.vertices.size(), 12u);
    EXPECT_EQ(loader.indices, (std::vector<uint32_t>{0, 1, 2,             // triangle
                                                     3, 4, 6, 4, 5, 6,    // quad
                                                     7, 8, 11, 8, 9, 11, 9, 10, 11})); // pentagon
}

// Negative indices resolve against the positions read before that face line: the first f -3 -2 -1
// picks positions 1 to 3, the second, after three more v lines, picks 4 to 6, so vertex 3 is
// (5,5,5).
TEST_F(ObjLoader, NegativeIndicesCountBackFromTheLastPositionReadSoFar)
{
    ASSERT_TRUE(load("t.obj", std::string(triangle) + "f -3 -2 -1\nv 5 5 5\nv 6 5 5\nv 5 6 5\nf -3 -2 -1\n"));
    ASSERT_EQ(loader.vertices.size(), 6u);
    expectVector(loader.vertices[0].position, 0, 0, 0);
    expectVector(loader.vertices[2].position, 0, 1, 0);
    expectVector(loader.vertices[3].position, 5, 5, 5);
    expectVector(loader.vertices[5].position, 5, 6, 5);
}

// Face k fills vertices 3k to 3k + 2: v/vt/vn, then v//vn, then v/vt, then v alone.
TEST_F(ObjLoader, TheFourCornerForms)
{
    const std::string lists = std::string(triangle) + "vt 0.25 0.5\nvt 0.75 1\nvn 0 0 1\nvn 0 1 0\n";
    ASSERT_TRUE(load("t.obj", lists + "f 1/1/1 2/2/2 3/1/1\nf 1//2 2//2 3//1\nf 1/2 2/2 3/1\nf 3 2 1\n"));
    ASSERT_EQ(loader.vertices.size(), 12u);
    const auto& v = loader.vertices;
    // v/vt/vn takes all three.
    EXPECT_EQ(v[1].textureCoordinate.x, 0.75f);
    expectVector(v[1].normal, 0, 1, 0);
    // v//vn: no texture coordinate, the given normals.
    EXPECT_EQ(v[3].textureCoordinate.x, 0.0f);
    expectVector(v[3].normal, 0, 1, 0);
    expectVector(v[5].normal, 0, 0, 1);
    // v/vt: the texture coordinate and the computed normal on every corner.
    EXPECT_EQ(v[6].textureCoordinate.x, 0.75f);
    EXPECT_EQ(v[6].textureCoordinate.y, 1.0f);
    // cross(p0 - p1, p2 - p1) = cross((-1,0,0), (-1,1,0)) = (0,0,-1).
    expectVector(v[6].normal, 0, 0, -1);
    expectVector(v[8].normal, 0, 0, -1);
    // v alone.
    expectVector(v[9].position, 0, 1, 0);
    // Listing the corners as 3 2 1 reverses the winding, which flips the computed normal.
    expectVector(v[9].normal, 0, 0, 1);
}

// Four faces of three corners give 12 vertices. Faces read before the first o line join the first
// mesh, so A holds 3 faces x 3 = 9 vertices, while each mesh's own indices restart at 0.
TEST_F(ObjLoader, FacesNeverShareVerticesAndIndicesContinueAcrossObjects)
{
    ASSERT_TRUE(load("t.obj", std::string(triangle) + "f 1 2 3\nf 1 2 3\no A\nf 3 2 1\no B\nf 1 2 3\n"));
    EXPECT_EQ(loader.vertices.size(), 12u);
    EXPECT_EQ(loader.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_EQ(loader.meshes.size(), 2u);
    // Faces before the first name belong to the first mesh.
    EXPECT_EQ(loader.meshes[0].name, "A");
    EXPECT_EQ(loader.meshes[0].vertices.size(), 9u);
    EXPECT_EQ(loader.meshes[1].name, "B");
    EXPECT_EQ(loader.meshes[1].indices, (std::vector<uint32_t>{0, 1, 2}));
}

// The rest of a g line after its first token, spaces included, becomes the next mesh's name; the
// faces after the gizmo line land in a mesh named unnamed.
TEST_F(ObjLoader, GroupsAndLinesStartingWithGNameMeshes)
{
    ASSERT_TRUE(load("t.obj", std::string(triangle) + "gizmo x\nf 1 2 3\ng Second part\nf 1 2 3\ngg last\nf 1 2 3\n"));
    ASSERT_EQ(loader.meshes.size(), 3u);
    EXPECT_EQ(loader.meshes[0].name, "unnamed");
    EXPECT_EQ(loader.meshes[1].name, "Second part");
    EXPECT_EQ(loader.meshes[2].name, "last");
}

// Under one object each usemtl starts a new mesh carrying that material; the expected names pin
// the suffix given to A's earlier sections. A usemtl naming no loaded material leaves the name
// empty, and only the two materials from mats.mtl are kept.
TEST_F(ObjLoader, MaterialSectionsCarryTheSuffixAndGetTheirMaterialsInOrder)
{
    write("mats.mtl", "newmtl m1\nKd 1 0 0\nnewmtl m2\nKd 0 1 0\n");
    ASSERT_TRUE(load("t.obj", std::string("mtllib mats.mtl\n") + triangle +
                                  "o A\nusemtl m1\nf 1 2 3\nusemtl m2\nf 1 2 3\nusemtl m2\nf 1 2 3\n"
                                  "o B\nusemtl nothing\nf 1 2 3\n"));
    ASSERT_EQ(loader.meshes.size(), 4u);
    EXPECT_EQ(loader.meshes[0].name, "A_2");
    EXPECT_EQ(loader.meshes[1].name, "A_2");
    EXPECT_EQ(loader.meshes[2].name, "A");
    EXPECT_EQ(loader.meshes[3].name, "B");
    EXPECT_EQ(loader.meshes[0].material.name, "m1");
    EXPECT_EQ(loader.meshes[1].material.name, "m2");
    EXPECT_EQ(loader.meshes[2].material.name, "m2");
    EXPECT_EQ(loader.meshes[3].material.name, "");
    expectVector(loader.meshes[1].material.Kd, 0, 1, 0);
    EXPECT_EQ(loader.materials.size(), 2u);
}

// The mtllib name is joined to the model's directory, and the log reports that joined path.
TEST_F(ObjLoader, MaterialLibraryIsReadNextToTheModel)
{
    write("lib.mtl", "newmtl shiny\nNs 96\n");
    ASSERT_TRUE(load("m.obj", std::string("mtllib lib.mtl\n") + triangle + "f 1 2 3\n"));
    EXPECT_NE(log.find("\n[OBJ] find materials in: " + (dir / "lib.mtl").string() + "\n"), std::string::npos);
    ASSERT_EQ(loader.materials.size(), 1u);
    EXPECT_EQ(loader.materials[0].Ns, 96.0f);
}

// The working directory is restored before any assertion, so a failing check cannot leave later
// tests inside the directory that TearDown deletes.
TEST_F(ObjLoader, MaterialLibraryOfAModelWithoutDirectoryComesFromTheWorkingDirectory)
{
    write("lib.mtl", "newmtl here\n");
    write("m.obj", std::string("mtllib lib.mtl\n") + triangle + "f 1 2 3\n");
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    loader.readObjFile("m.obj");
    log = testing::internal::GetCapturedStdout();
    fs::current_path(before);
    EXPECT_NE(log.find("[OBJ] find materials in: lib.mtl\n"), std::string::npos);
    ASSERT_EQ(loader.materials.size(), 1u);
    EXPECT_EQ(loader.materials[0].name, "here");
}

// Pins the whole output: the library line, a progress line after the o line with every count 0,
// another after usemtl with 3 positions and the material name, then one closing newline.
TEST_F(ObjLoader, ProgressLinesFollowNamesAndMaterials)
{
    write("mats.mtl", "newmtl red\n");
    ASSERT_TRUE(load("t.obj", std::string("mtllib mats.mtl\no Ball\n") + triangle + "usemtl red\nf 1 2 3\n"));
    const std::string progress = "\r- Ball\t| vertices > ";
    EXPECT_EQ(log, "\n[OBJ] find materials in: " + (dir / "mats.mtl").string() + "\n" + "\n" + progress +
                       "0\t| texcoords > 0\t| normals > 0\t| triangles > 0" + progress +
                       "3\t| texcoords > 0\t| normals > 0\t| triangles > 0\t| material: red" + "\n");
}

TEST_F(ObjLoader, ProgressLineRepeatsEveryThousandLines)
{
    std::string text = "o Long\n";
    for (int k = 0; k < 2500; ++k)
        text += "v 0 0 0\n";
    ASSERT_FALSE(load("long.obj", text));
    // After the name: on lines 2, 1002 and 2002.
    size_t count = 0;
    for (size_t at = log.find("\r- Long"); at != std::string::npos; at = log.find("\r- Long", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_NE(log.find("\r- Long\t| vertices > 1000\t|"), std::string::npos);
    EXPECT_NE(log.find("\r- Long\t| vertices > 2000\t|"), std::string::npos);
}

// A # line is skipped, leading blanks are allowed, and map_Bump, bump and map_bump all fill
// map_bump.
TEST_F(ObjLoader, MaterialStatements)
{
    const std::string path = write("all.mtl",
                                   "# comment\nnewmtl first\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\n"
                                   "Ns 32\nNi 1.45\nd 0.5\nillum 2\nKe 9 9 9\nmap_Ka a.dds\nmap_Kd d.dds\n"
                                   "map_Ks s.dds\nmap_Ns n.dds\nmap_d alpha.dds\nmap_Bump b1.dds\n"
                                   "newmtl second\n  bump b2.dds\nKd 1 1\nnewmtl third\nmap_bump b3.dds\n");
    ASSERT_TRUE(loader.readMaterialLibrary(path));
    ASSERT_EQ(loader.materials.size(), 3u);
    const objl::Material& m = loader.materials[0];
    EXPECT_EQ(m.name, "first");
    expectVector(m.Ka, 0.1f, 0.2f, 0.3f);
    expectVector(m.Kd, 0.4f, 0.5f, 0.6f);
    expectVector(m.Ks, 0.7f, 0.8f, 0.9f);
    EXPECT_EQ(m.Ns, 32.0f);
    EXPECT_EQ(m.Ni, 1.45f);
    EXPECT_EQ(m.d, 0.5f);
    EXPECT_EQ(m.illum, 2);
    EXPECT_EQ(m.map_Ka, "a.dds");
    EXPECT_EQ(m.map_Kd, "d.dds");
    EXPECT_EQ(m.map_Ks, "s.dds");
    EXPECT_EQ(m.map_Ns, "n.dds");
    EXPECT_EQ(m.map_d, "alpha.dds");
    EXPECT_EQ(m.map_bump, "b1.dds");
    EXPECT_EQ(loader.materials[1].map_bump, "b2.dds");
    expectVector(loader.materials[1].Kd, 0, 0, 0); // two values change nothing
    EXPECT_EQ(loader.materials[2].map_bump, "b3.dds");
}

// Extensions are matched case-sensitively: .OBJ, no extension and .MTL are refused like missing
// files, printing nothing and adding no material.
TEST_F(ObjLoader, RefusedFilesPrintNothing)
{
    const std::string text = std::string(triangle) + "f 1 2 3\n";
    EXPECT_FALSE(load("model.OBJ", text));
    EXPECT_FALSE(load("obj", text));
    EXPECT_EQ(log, "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loader.readObjFile((dir / "missing.obj").string()));
    EXPECT_FALSE(loader.readMaterialLibrary((dir / "missing.mtl").string()));
    EXPECT_FALSE(loader.readMaterialLibrary(write("lib.MTL", "newmtl x\n")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(loader.materials.empty());
}

TEST_F(ObjLoader, FilesWithoutFacesGiveNothing)
{
    EXPECT_FALSE(load("empty.obj", ""));
    EXPECT_FALSE(load("points.obj", triangle));
    EXPECT_TRUE(loader.vertices.empty());
    EXPECT_TRUE(loader.indices.empty());
    EXPECT_TRUE(loader.meshes.empty());
}

// Geometry is replaced on each load (6 vertices from the second file's two faces, one mesh) while
// materials accumulate: a.mtl read twice gives 2. The trailing blank after f 1 2 3 is tolerated.
TEST_F(ObjLoader, ASecondFileReplacesGeometryButAddsMaterials)
{
    write("a.mtl", "newmtl a\n");
    ASSERT_TRUE(load("one.obj", std::string("mtllib a.mtl\n") + triangle + "f 1 2 3 \n"));
    ASSERT_TRUE(load("two.obj", std::string("mtllib a.mtl\n") + triangle + "f 1 2 3\nf 1 2 3\n"));
    EXPECT_EQ(loader.vertices.size(), 6u);
    EXPECT_EQ(loader.meshes.size(), 1u);
    EXPECT_EQ(loader.materials.size(), 2u);
}

} // namespace
