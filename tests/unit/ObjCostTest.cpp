// A model costs what it draws: faces without area are left out as they are
// read, a model or material library beyond its bound is refused with the
// count and read no further, and names from the file stay short in the log.
#include "ObjModelFixture.h"
#include "engine/objl/ObjFileLoader.h"
#include "framework/DataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ObjCost : public tavixtest::ObjModelTest {};

std::string repeated(const std::string& text, size_t times)
{
    std::string all;
    all.reserve(text.size() * times);
    for (size_t k = 0; k < times; ++k)
        all += text;
    return all;
}

// Positions 1 to 3 make a triangle, 4 repeats position 1, and 1, 5, 6 lie
// on one line.
const char* const positions = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 0\nv 1 1 1\nv 3 3 3\n";

struct FaceCase {
    const char* name;
    const char* faces;
    size_t vertices;
    std::vector<uint32_t> indices;
};

const FaceCase faceCases[] = {
    {"TriangleWithAnArea", "f 1 2 3\n", 3, {0, 1, 2}},
    {"RepeatedCorner", "f 1 1 1\n", 0, {}},
    {"TwoCornersAtOnePosition", "f 1 4 2\n", 0, {}},
    {"CornersOnOneLine", "f 1 5 6\n", 0, {}},
    {"TwoCorners", "f 1 2\n", 0, {}},
    {"QuadOnOneLine", "f 1 5 6 5\n", 0, {}},
    // Repeated neighbouring corners are one corner, also the last and the
    // first: these faces are the triangle 1 2 3.
    {"QuadWithARepeatedCorner", "f 1 2 3 3\n", 3, {0, 1, 2}},
    {"RunsOfRepeatedCorners", "f 1 1 1 2 2 3 3 3 1 1\n", 3, {0, 1, 2}},
    // A corner at a position of another but not equal to it (another
    // texture coordinate) is a corner of its own; the face keeps only the
    // corners that its triangles with an area use.
    {"CornerUsedOnlyByTrianglesWithoutArea", "vt 0.5 0.5\nf 1 2 3 3/1\n", 3, {0, 1, 2}},
    // A face left out adds no corners: the next face's start at 0.
    {"FaceAfterFacesWithoutArea", "f 1 1 1\nf 1 5 6\nf 1 2 3\n", 3, {0, 1, 2}},
};

class FacesWithoutArea : public ObjCost, public testing::WithParamInterface<FaceCase> {};

TEST_P(FacesWithoutArea, AreLeftOutAsTheModelIsRead)
{
    const FaceCase& c = GetParam();
    EXPECT_EQ(load("t.obj", std::string(positions) + c.faces), c.vertices > 0);
    EXPECT_EQ(loader.vertices.size(), c.vertices);
    EXPECT_EQ(loader.indices, c.indices);
    EXPECT_EQ(refusal, "");
}

INSTANTIATE_TEST_SUITE_P(Faces, FacesWithoutArea, testing::ValuesIn(faceCases),
                         [](const testing::TestParamInfo<FaceCase>& test) { return test.param.name; });

TEST_F(ObjCost, AModelOfAsManyTrianglesAsOneMeshHoldsLoadsAndFacesWithoutAreaDoNotCount)
{
    const size_t most = objl::kMostModelTriangles;
    ASSERT_TRUE(load("t.obj", std::string(positions) + repeated("f 1 2 3\n", most) + repeated("f 1 1 1\n", 1000)));
    EXPECT_EQ(loader.indices.size(), 3 * most);
    EXPECT_EQ(loader.vertices.size(), 3 * most);
    EXPECT_EQ(refusal, "");
}

TEST_F(ObjCost, AModelOfOneTriangleMoreIsRefusedWithTheCountAndNotReadFurther)
{
    // The library after the triangle too many is never looked for.
    write("after.mtl", "newmtl late\n");
    const std::string text = std::string("o Big\n") + positions + repeated("f 1 2 3\n", objl::kMostModelTriangles + 1) +
                             "mtllib after.mtl\nusemtl late\nf 1 2 3\n";
    EXPECT_FALSE(load("t.obj", text));
    EXPECT_EQ(refusal, "it has more than 2097152 triangles");
    EXPECT_TRUE(loader.vertices.empty());
    EXPECT_TRUE(loader.indices.empty());
    EXPECT_TRUE(loader.meshes.empty());
    EXPECT_TRUE(loader.materials.empty());
    EXPECT_EQ(log.find("find materials in"), std::string::npos) << log.substr(0, 2000);
}

struct MeshCountCase {
    const char* name;
    const char* section; // repeated: one mesh each
    size_t sections;     // then "o last" and a face, closed by the end of the file
    size_t meshes;
    const char* refusal; // empty when the model loads
};

const MeshCountCase meshCountCases[] = {
    {"AsManyObjectsAsAModelMayHave", "o a\nf 1 2 3\n", objl::kMostModelMeshes - 1, objl::kMostModelMeshes, ""},
    {"OneObjectTooMany", "o a\nf 1 2 3\n", objl::kMostModelMeshes, 0,
     "it has more than 65536 objects, groups and material sections"},
    // The first name closes no section: the faces before it are part of it.
    {"OneMaterialSectionTooMany", "usemtl a\nf 1 2 3\n", objl::kMostModelMeshes + 1, 0,
     "it has more than 65536 objects, groups and material sections"},
    // Sections without faces make no meshes.
    {"ManySectionsWithoutFaces", "usemtl a\nf 1 1 1\ng b\n", 3 * objl::kMostModelMeshes, 1, ""},
};

class MeshCount : public ObjCost, public testing::WithParamInterface<MeshCountCase> {};

TEST_P(MeshCount, AModelOfMoreMeshesThanItMayHaveIsRefusedWithTheCount)
{
    const MeshCountCase& c = GetParam();
    const bool loads = std::string(c.refusal).empty();
    EXPECT_EQ(load("t.obj", std::string(positions) + repeated(c.section, c.sections) + "o last\nf 1 2 3\n"), loads);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(loader.meshes.size(), c.meshes);
    EXPECT_EQ(loader.vertices.empty(), !loads);
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshCount, testing::ValuesIn(meshCountCases),
                         [](const testing::TestParamInfo<MeshCountCase>& test) { return test.param.name; });

struct LibraryCase {
    const char* name;
    size_t materialsBefore; // already read from earlier libraries
    size_t materialsInFile;
    bool read;
    const char* refusal;
};

const LibraryCase libraryCases[] = {
    {"AsManyAsAModelMayHave", 0, objl::kMostModelMaterials, true, ""},
    {"OneTooMany", 0, objl::kMostModelMaterials + 1, false, "it has more than 65536 materials"},
    {"FarTooMany", 0, 1000000, false, "it has more than 65536 materials"},
    {"TooManyWithTheEarlierLibraries", 60000, 6000, false,
     "it brings the model's materials to more than 65536 materials"},
    // The model is full: the library is not opened, and a missing one is
    // called missing.
    {"AnyMoreOnceTheModelIsFull", objl::kMostModelMaterials, 1, false,
     "it brings the model's materials to more than 65536 materials"},
    {"MissingOnceTheModelIsFull", objl::kMostModelMaterials, 0, false, "it is missing"},
    {"Missing", 0, 0, false, "it is missing"},
};

class MaterialCount : public ObjCost, public testing::WithParamInterface<LibraryCase> {};

TEST_P(MaterialCount, ALibraryBeyondTheBoundIsRefusedWithTheCountAndAddsNothing)
{
    const LibraryCase& c = GetParam();
    if (c.materialsBefore > 0) {
        ASSERT_TRUE(loader.readMaterialLibrary(write("first.mtl", repeated("newmtl a\n", c.materialsBefore))));
    }
    ASSERT_EQ(loader.materials.size(), c.materialsBefore);
    const std::string path =
        c.materialsInFile > 0 ? write("more.mtl", repeated("newmtl b\nKd 1 0 0\n", c.materialsInFile))
                              : (dir / "missing.mtl").string();
    std::string why;
    EXPECT_EQ(loader.readMaterialLibrary(path, &why), c.read);
    EXPECT_EQ(why, c.refusal);
    EXPECT_EQ(loader.materials.size(), c.read ? c.materialsBefore + c.materialsInFile : c.materialsBefore);
}

INSTANTIATE_TEST_SUITE_P(Libraries, MaterialCount, testing::ValuesIn(libraryCases),
                         [](const testing::TestParamInfo<LibraryCase>& test) { return test.param.name; });

// Every name the loader prints comes from the file: none of them makes a
// line longer than a few hundred bytes, however long it is and however often
// the line comes. Names are kept cut to kMostNameBytes, said once; a library
// name longer than a path may be is refused by its length.
TEST_F(ObjCost, NamesFromTheFileAreShortenedInEveryLogLine)
{
    const std::string name(1000000, 'n');
    std::string text = "mtllib " + name + ".mtl\no " + name + "\nusemtl " + name + "\n" + positions;
    text += repeated("v 0 0 0\n", 5000) + "f 1 2 3\nf 1 x 3\n";
    EXPECT_TRUE(load("t.obj", text));
    EXPECT_LT(log.size(), 20000u);
    const std::string library = (dir / name).string() + ".mtl";
    EXPECT_NE(log.find("[OBJ] Could not read material library '" + loggedName(library) + "': its path is " +
                       std::to_string(library.size()) + " bytes long, more than the 4095 a path may have; the "
                       "model keeps default materials\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[OBJ] find materials in: "), std::string::npos);
    const std::string kept(objl::kMostNameBytes, 'n');
    EXPECT_NE(log.find("\r- " + kept + "\t| vertices > "), std::string::npos);
    EXPECT_NE(log.find("\t| material: " + kept + "\n"), std::string::npos);
    EXPECT_NE(log.find("[OBJ] No material '" + kept + "' for '"), std::string::npos);
    EXPECT_NE(log.find("[OBJ] Warning: 2 names in '" + (dir / "t.obj").string() +
                       "' are longer than 256 bytes and kept cut to them (first at line 2, of 1000000 bytes)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[OBJ] Warning: 1 malformed line in '"), std::string::npos);
    ASSERT_EQ(loader.meshes.size(), 1u);
    EXPECT_EQ(loader.meshes[0].name, kept);
}

// Every name, material section and library statement writes a line or two:
// past the model's share of lines the rest are left out, said once.
TEST_F(ObjCost, AModelWritesNoMoreThanItsShareOfLogLines)
{
    const std::string text = std::string(positions) + repeated("g a\nusemtl b\nf 1 2 3\nmtllib missing.mtl\n", 20000);
    EXPECT_TRUE(load("t.obj", text));
    EXPECT_LT(log.size(), 100 * objl::kMostModelLogLines);
    const std::string notice = "[OBJ] More than 5000 lines about '" + (dir / "t.obj").string() + "': the rest are not shown\n";
    const size_t at = log.find(notice);
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() - 1000);
    EXPECT_EQ(log.find(notice, at + 1), std::string::npos);
    // Lines before the notice are the usual ones.
    EXPECT_EQ(log.rfind("\n\r- a\t| vertices > 6\t|", 0), 0u) << log.substr(0, 200);
    EXPECT_EQ(loader.meshes.size(), 20000u);
}

struct NameCase {
    const char* name;
    std::string text;
    std::string logged;
};

std::vector<NameCase> nameCases()
{
    const std::string limit(kLoggedNameLimit, 'a');
    return {
        {"Short", "assets/objects/ball.obj", "assets/objects/ball.obj"},
        {"Empty", "", ""},
        {"AtTheLimit", limit, limit},
        {"OneByteOver", limit + "b", limit + "[... 1 more bytes]"},
        {"FiveMegabytes", std::string(5000000, 'a'), limit + "[... 4999744 more bytes]"},
        // A two-byte character across the limit is left out whole.
        {"CharacterAcrossTheLimit", limit.substr(1) + "\xC3\xA9" + "cd", limit.substr(1) + "[... 4 more bytes]"},
    };
}

class LoggedName : public testing::TestWithParam<NameCase> {};

TEST_P(LoggedName, KeepsTheStartAndSaysHowMuchWasLeftOut)
{
    EXPECT_EQ(loggedName(GetParam().text), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Names, LoggedName, testing::ValuesIn(nameCases()),
                         [](const testing::TestParamInfo<NameCase>& test) { return test.param.name; });

// A library is looked at once a model, read or refused, whatever names
// reach its file (spellings, symbolic links, hard links); the next model
// reads it again.
TEST_F(ObjCost, ALibraryNamedAgainIsNotReadAgain)
{
    write("kept.mtl", "newmtl a\nnewmtl b\n");
    write("refused.mtl", repeated("newmtl c\n", objl::kMostModelMaterials + 1));
    std::filesystem::create_hard_link(dir / "kept.mtl", dir / "hard.mtl");
    std::filesystem::create_hard_link(dir / "refused.mtl", dir / "hard-refused.mtl");
    std::filesystem::create_symlink("kept.mtl", dir / "soft.mtl");
    const std::string names = repeated("mtllib refused.mtl\nmtllib kept.mtl\nmtllib ./kept.mtl\nmtllib hard.mtl\n"
                                       "mtllib soft.mtl\nmtllib hard-refused.mtl\n",
                                       1000);
    ASSERT_TRUE(load("t.obj", names + positions + "f 1 2 3\n"));
    EXPECT_EQ(loader.materials.size(), 2u);
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("[OBJ] find materials in: "), 2u) << log.substr(0, 2000);
    EXPECT_EQ(count("refused.mtl': it has more than 65536 materials; the model keeps default materials\n"), 1u);
    ASSERT_TRUE(load("u.obj", "mtllib hard.mtl\n" + std::string(positions) + "f 1 2 3\n"));
    EXPECT_EQ(loader.materials.size(), 4u);
}

// A round face, written with seven decimals, of n corners; every corner
// written `repeat` times.
std::string roundFace(size_t n, size_t repeat = 1)
{
    std::string text;
    char line[64];
    for (size_t k = 0; k < n; ++k) {
        const double angle = 6.283185307179586 * double(k) / double(n);
        std::snprintf(line, sizeof line, "v %.7f %.7f 0\n", std::cos(angle), std::sin(angle));
        text += line;
    }
    text += "f";
    for (size_t k = 0; k < n; ++k)
        for (size_t r = 0; r < repeat; ++r)
            text += " " + std::to_string(k + 1);
    return text + "\n";
}

// Up and down along a line a thousandth apart: a long, thin face whose ears
// each have most of the face's corners beside them.
std::string zigzagFace(size_t n)
{
    std::string text;
    for (size_t k = 0; k < n; ++k)
        text += "v " + std::to_string(k) + (k % 2 ? " 0.001 0\n" : " 0 0\n");
    text += "f";
    for (size_t k = 0; k < n; ++k)
        text += " " + std::to_string(k + 1);
    return text + "\n";
}

struct LargeFaceCase {
    const char* name;
    std::string text;
    size_t triangles;
    std::string message; // empty when the face is kept
};

std::vector<LargeFaceCase> largeFaceCases()
{
    const std::string most = std::to_string(objl::kMostFaceCorners);
    return {
        {"RoundFaceOf60000Corners", roundFace(60000), 59998, ""},
        {"RoundFaceOfTheMostCorners", roundFace(objl::kMostFaceCorners), objl::kMostFaceCorners - 2, ""},
        {"RoundFaceOfOneCornerMore", roundFace(objl::kMostFaceCorners + 1), 0,
         "has 65537 corners, more than the " + most + " a face may have: it is left out\n"},
        // Repeated corners do not count.
        {"RoundFaceOfTheMostCornersEachWrittenThrice", roundFace(objl::kMostFaceCorners, 3),
         objl::kMostFaceCorners - 2, ""},
        {"FaceOfTwoMillionCorners", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf" + repeated(" 1 2 3", 700000) + "\n", 0,
         "has 2100000 corners, more than the " + most + " a face may have: it is left out\n"},
        {"ThinFaceThatTakesTooMuchWork", zigzagFace(objl::kMostFaceCorners), 0,
         "has 65536 corners, in a shape that takes more work to cut into triangles than a face may: it is left "
         "out\n"},
    };
}

class LargeFace : public ObjCost, public testing::WithParamInterface<LargeFaceCase> {};

TEST_P(LargeFace, IsCutIntoTrianglesOrLeftOutAndNamedWithItsCornerCount)
{
    const LargeFaceCase& c = GetParam();
    EXPECT_EQ(load("t.obj", c.text), c.triangles > 0);
    EXPECT_EQ(loader.indices.size(), 3 * c.triangles);
    EXPECT_LE(loader.vertices.size(), c.triangles + 2);
    const std::string faceLine = "[OBJ] Face on line " + std::to_string(std::count(c.text.begin(), c.text.end(), '\n')) +
                                 " of '" + (dir / "t.obj").string() + "' ";
    if (c.message.empty())
        EXPECT_EQ(log.find("[OBJ] Face on line"), std::string::npos) << log;
    else
        EXPECT_NE(log.find(faceLine + c.message), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Faces, LargeFace, testing::ValuesIn(largeFaceCases()),
                         [](const testing::TestParamInfo<LargeFaceCase>& test) { return test.param.name; });

// Files named in a model are read only inside its data folder: assets/ for
// a model in it, else the model's own folder.
struct LibraryPathCase {
    const char* name;
    const char* model;   // under the test's folder
    const char* library; // as the model names it
    const char* logged;  // the name in the message, after the test's folder
    const char* refusal; // empty when the library is read
};

const LibraryPathCase libraryPathCases[] = {
    {"NextToTheModel", "t.obj", "lib.mtl", "lib.mtl", ""},
    {"DownAndBack", "t.obj", "sub/../lib.mtl", "sub/../lib.mtl", ""},
    {"UpFromTheModelsFolder", "t.obj", "../lib.mtl", "../lib.mtl", "it lies outside '.'"},
    {"DownAndUpTooFar", "t.obj", "sub/../../lib.mtl", "sub/../../lib.mtl", "it lies outside '.'"},
    {"Absolute", "t.obj", "{dir}/lib.mtl", "", "it is an absolute path, and only files inside '.' are read"},
    {"UpWithinAssets", "assets/objects/t.obj", "../lib.mtl", "assets/objects/../lib.mtl", ""},
    {"UpOutOfAssets", "assets/objects/t.obj", "../../lib.mtl", "assets/objects/../../lib.mtl",
     "it lies outside 'assets'"},
    // The folder the system finds decides: assets/objects/d is a link to
    // assets/objects, assets/objects/up one to the test's folder, sub/up one
    // from sub/ to the test's folder.
    {"ThroughALinkToItsOwnFolder", "assets/objects/t.obj", "d/lib.mtl", "", ""},
    {"ThroughALinkBackOutOfAssets", "assets/objects/t.obj", "d/../../lib.mtl", "assets/objects/d/../../lib.mtl",
     "it leads outside 'assets' through a symbolic link"},
    {"ThroughALinkOutOfAssets", "assets/objects/t.obj", "up/lib.mtl", "assets/objects/up/lib.mtl",
     "it leads outside 'assets' through a symbolic link"},
    {"ThroughALinkOutOfTheModelsFolder", "sub/t.obj", "up/lib.mtl", "sub/up/lib.mtl",
     "it leads outside 'sub' through a symbolic link"},
    // A model folder that is itself a link elsewhere (assets/linked, to
    // elsewhere/) reads the libraries beside the model, but none beside
    // that folder.
    {"InAModelsFolderLinkedElsewhere", "assets/linked/t.obj", "lib.mtl", "", ""},
    {"BesideAModelsFolderLinkedElsewhere", "assets/linked/t.obj", "../lib.mtl", "assets/linked/../lib.mtl",
     "it leads outside 'assets' through a symbolic link"},
    // assets/objects/deep.mtl reaches, by short hops of links, a file whose
    // full path is longer than a path may be: where it lies cannot be
    // told, and it is not read.
    {"ThroughLinksToAPathTooLong", "assets/objects/t.obj", "deep.mtl", "assets/objects/deep.mtl",
     "where it leads cannot be told: File name too long"},
};

class LibraryPath : public ObjCost, public testing::WithParamInterface<LibraryPathCase> {};

TEST_P(LibraryPath, IsReadOnlyInsideTheDataFolder)
{
    const LibraryPathCase& c = GetParam();
    const auto withDir = [&](std::string text) {
        for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
            text.replace(at, 5, dir.string());
        return text;
    };
    // The library is there wherever the name leads.
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_directories(dir / "assets/objects");
    std::filesystem::create_directories(dir / "elsewhere");
    std::filesystem::create_symlink(".", dir / "assets/objects/d");
    std::filesystem::create_symlink("../..", dir / "assets/objects/up");
    std::filesystem::create_symlink("..", dir / "sub/up");
    std::filesystem::create_symlink("../elsewhere", dir / "assets/linked");
    for (const char* at : {"lib.mtl", "assets/lib.mtl", "assets/objects/lib.mtl", "elsewhere/lib.mtl"})
        write(at, "newmtl found\n");
    std::filesystem::create_symlink(tavixtest::makeFileBeyondPathMax(dir, "newmtl found\n"),
                                    dir / "assets/objects/deep.mtl");
    const std::string text = "mtllib " + withDir(c.library) + "\n" + positions + "f 1 2 3\n";
    write(c.model, text);
    // Models under assets/ are named as the game names them, from the folder above.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loader.readObjFile(c.model));
    log = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(before);

    const bool read = std::string(c.refusal).empty();
    EXPECT_EQ(loader.materials.size(), read ? 1u : 0u);
    if (read) {
        EXPECT_EQ(log.find("Could not read"), std::string::npos) << log;
    } else {
        const std::string name = std::string(c.logged).empty() ? withDir(c.library) : c.logged;
        EXPECT_NE(log.find("[OBJ] Could not read material library '" + name + "': " + withDir(c.refusal) +
                           "; the model keeps default materials\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("find materials in"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryPath, testing::ValuesIn(libraryPathCases),
                         [](const testing::TestParamInfo<LibraryPathCase>& test) { return test.param.name; });

// A library name the system would not open as written (at a zero byte the
// name ends; no file of the game's data holds another control byte) is
// refused and named before anything is opened or kept. A file by the whole
// name, or by the name up to its zero byte, is there and is not read.
struct ControlByteCase {
    const char* name;
    std::string library;
    std::string fileThere;
    std::string shown;
};

const ControlByteCase controlByteCases[] = {
    {"ZeroByte", std::string("full.mtl\0" "7.mtl", 14), "full.mtl", "full.mtl\\x007.mtl", },
    {"Escape", "red\x1b[31m.mtl", "red\x1b[31m.mtl", "red\\x1b[31m.mtl"},
    {"Delete", "a\x7f.mtl", "a\x7f.mtl", "a\\x7f.mtl"},
    {"Tab", "a\tb.mtl", "a\tb.mtl", "a\\x09b.mtl"},
    {"CarriageReturn", "a\rb.mtl", "a\rb.mtl", "a\\x0db.mtl"},
};

class LibraryNameWithAControlByte : public ObjCost, public testing::WithParamInterface<ControlByteCase> {};

TEST_P(LibraryNameWithAControlByte, IsRefusedBeforeAnythingIsOpened)
{
    const ControlByteCase& c = GetParam();
    write(c.fileThere, "newmtl found\n");
    // Named again and again, with another ending each time: every line is
    // refused on its own bytes.
    std::string names;
    for (int k = 0; k < 3; ++k)
        names += "mtllib " + c.library + std::string(size_t(k), 'x') + "\n";
    ASSERT_TRUE(load("t.obj", "mtllib " + c.library + "\n" + names + positions + "usemtl found\nf 1 2 3\n"));
    EXPECT_TRUE(loader.materials.empty());
    EXPECT_EQ(log.find("[OBJ] find materials in"), std::string::npos) << log;
    const std::string line = "[OBJ] Could not read material library '" + (dir / "").string() + c.shown +
                             "': its name holds the control byte " + c.shown.substr(c.shown.find("\\x"), 4) +
                             "; the model keeps default materials\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;

    std::string why;
    EXPECT_FALSE(loader.readMaterialLibrary((dir / c.library).string(), &why));
    EXPECT_EQ(why, "its name holds the control byte " + c.shown.substr(c.shown.find("\\x"), 4));
    EXPECT_TRUE(loader.materials.empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryNameWithAControlByte, testing::ValuesIn(controlByteCases),
                         [](const testing::TestParamInfo<ControlByteCase>& test) { return test.param.name; });

// A name that reads no library leaves no mark that hides another name of
// it: one that finds no file is kept only as written, one refused by its
// text not at all.
struct HidingNameCase {
    const char* name;
    const char* library; // as the model names it first
    const char* refusal;
};

const HidingNameCase hidingNameCases[] = {
    {"Missing", "nodir/../lib.mtl", "it is missing"},
    // lib.txt is a link to lib.mtl.
    {"RefusedSpelling", "lib.txt", "its name does not end in .mtl"},
    {"ControlByte", "lib.mtl\x1b", "its name holds the control byte \\x1b"},
};

class HidingName : public ObjCost, public testing::WithParamInterface<HidingNameCase> {};

TEST_P(HidingName, DoesNotHideALaterNameOfTheSameLibrary)
{
    const HidingNameCase& c = GetParam();
    write("lib.mtl", "newmtl found\nKd 1 0 0\n");
    std::filesystem::create_symlink("lib.mtl", dir / "lib.txt");
    const std::string names = "mtllib " + std::string(c.library) + "\nmtllib lib.mtl\nmtllib ./lib.mtl\n";
    ASSERT_TRUE(load("t.obj", names + positions + "usemtl found\nf 1 2 3\n"));
    EXPECT_NE(log.find("[OBJ] Could not read material library '" + printableText((dir / c.library).string()) +
                       "': " + c.refusal + "; the model keeps default materials\n"),
              std::string::npos)
        << log;
    ASSERT_EQ(loader.materials.size(), 1u);
    ASSERT_EQ(loader.meshes.size(), 1u);
    EXPECT_EQ(loader.meshes[0].material.name, "found");
    EXPECT_EQ(log.find("No material"), std::string::npos) << log;
    EXPECT_NE(log.find("[OBJ] find materials in: " + (dir / "lib.mtl").string()), std::string::npos) << log;
    // The same file by another name is not looked at again.
    EXPECT_EQ(log.find("[OBJ] find materials in: " + (dir / "./lib.mtl").string()), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Libraries, HidingName, testing::ValuesIn(hidingNameCases),
                         [](const testing::TestParamInfo<HidingNameCase>& test) { return test.param.name; });

// A model looks at no more than kMostModelLibraryNames different library
// names; the rest are passed over, said once.
TEST_F(ObjCost, AModelLooksAtABoundedNumberOfLibraryNames)
{
    write("lib.mtl", "newmtl found\n");
    std::string names;
    for (size_t k = 0; k < objl::kMostModelLibraryNames; ++k)
        names += "mtllib missing" + std::to_string(k) + ".mtl\nmtllib missing0.mtl\n";
    names += repeated("mtllib lib.mtl\nmtllib other.mtl\n", 100);
    ASSERT_TRUE(load("t.obj", names + positions + "f 1 2 3\n"));
    EXPECT_TRUE(loader.materials.empty());
    size_t looked = 0;
    for (size_t at = log.find("[OBJ] find materials in: "); at != std::string::npos;
         at = log.find("[OBJ] find materials in: ", at + 1))
        ++looked;
    EXPECT_EQ(looked, objl::kMostModelLibraryNames);
    const std::string notice = "[OBJ] More than 64 material library names in '" + (dir / "t.obj").string() +
                               "': the rest are passed over\n";
    const size_t at = log.find(notice);
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() - 1000);
    EXPECT_EQ(log.find(notice, at + 1), std::string::npos);
}

// Names kept from a model and its library are cut to kMostNameBytes between
// whole characters; the cut is said once a file, and a name cut alike in
// the model and the library still finds its material.
struct KeptNameCase {
    const char* name;
    std::string text;
    std::string kept;
};

std::vector<KeptNameCase> keptNameCases()
{
    const std::string bound(objl::kMostNameBytes, 'a');
    return {
        {"AtTheBound", bound, bound},
        {"OneByteOver", bound + "b", bound},
        {"Megabyte", bound + std::string(1000000, 'b'), bound},
        // A two-byte character across the bound is left out whole.
        {"CharacterAcrossTheBound", bound.substr(1) + "\xC3\xA9" + "cd", bound.substr(1)},
    };
}

class KeptName : public ObjCost, public testing::WithParamInterface<KeptNameCase> {};

TEST_P(KeptName, IsCutToTheBoundAndTheCutIsSaidOnceAFile)
{
    const KeptNameCase& c = GetParam();
    const std::string n = c.text;
    write("lib.mtl", "newmtl " + n + "\nmap_Ka " + n + "\nmap_Kd " + n + "\nmap_Ks " + n + "\nmap_Ns " + n +
                         "\nmap_d " + n + "\nmap_bump " + n + "\n");
    ASSERT_TRUE(load("t.obj", "mtllib lib.mtl\no " + n + "\n" + positions + "f 1 2 3\nusemtl " + n +
                                  "\nf 1 2 3\ng " + n + "\nf 1 2 3\n"));
    ASSERT_EQ(loader.meshes.size(), 3u);
    // The section closed by a material change carries the suffix.
    EXPECT_EQ(loader.meshes[0].name, c.kept + "_2");
    EXPECT_EQ(loader.meshes[1].name, c.kept);
    EXPECT_EQ(loader.meshes[2].name, c.kept);
    ASSERT_EQ(loader.materials.size(), 1u);
    const objl::Material& m = loader.meshes[0].material;
    for (const std::string* field : {&m.name, &m.map_Ka, &m.map_Kd, &m.map_Ks, &m.map_Ns, &m.map_d, &m.map_bump})
        EXPECT_EQ(*field, c.kept);
    const bool cut = c.text.size() > objl::kMostNameBytes;
    const std::string length = std::to_string(c.text.size());
    EXPECT_EQ(log.find("[OBJ] Warning: 3 names in '" + (dir / "t.obj").string() +
                       "' are longer than 256 bytes and kept cut to them (first at line 2, of " + length + " bytes)\n") !=
                  std::string::npos,
              cut)
        << log.substr(0, 3000);
    EXPECT_EQ(log.find("[OBJ] Warning: 7 names in '" + (dir / "lib.mtl").string() +
                       "' are longer than 256 bytes and kept cut to them (first at line 1, of " + length + " bytes)\n") !=
                  std::string::npos,
              cut)
        << log.substr(0, 3000);
    if (!cut) {
        EXPECT_EQ(log.find("kept cut"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, KeptName, testing::ValuesIn(keptNameCases()),
                         [](const testing::TestParamInfo<KeptNameCase>& test) { return test.param.name; });

// Each section keeps its name, its material's name and a copy of its
// material: with long names those copies are of the cut names, so that a
// long name does not cost as much again for every section.
TEST_F(ObjCost, ALongNameIsNotCopiedIntoEverySection)
{
    const std::string n(100000, 'n');
    const size_t sections = 200;
    write("lib.mtl", "newmtl m\nmap_Kd " + n + "\nmap_bump " + n + "\n");
    ASSERT_TRUE(load("t.obj", "mtllib lib.mtl\no " + n + "\n" + positions + repeated("usemtl m\nf 1 2 3\n", sections)));
    ASSERT_EQ(loader.meshes.size(), sections);
    size_t bytes = 0;
    for (const objl::Mesh& mesh : loader.meshes) {
        const objl::Material& m = mesh.material;
        for (const std::string* s : {&mesh.name, &m.name, &m.map_Ka, &m.map_Kd, &m.map_Ks, &m.map_Ns, &m.map_d,
                                     &m.map_bump})
            bytes += s->capacity();
    }
    EXPECT_LT(bytes, sections * 8 * (objl::kMostNameBytes + 32));
}

} // namespace
