/*
 * Tests the DDS loader's two entry points, loadDDS on a path and loadDDSFromMemory on a buffer,
 * using headers built in memory by makeDds and fixture files from the test data directory. An
 * accepted image keeps only its top mipmap level, sized from its block-rounded dimensions, with a
 * format chosen by its fourcc; a rejected input must give the all-zero record that expectEmpty
 * checks. The DDSFiles fixture writes sparse files into a fresh temporary directory. Where
 * /proc/self/io counts bytes read, it shows that loadDDS reads only the header and top level, and
 * that oversized files, non-regular files and images with too many pixels are refused with a
 * reason string.
 */
#include "framework/DDS.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture names are relative to the dds subdirectory of the directory given by the build's
// TAVIX_TEST_DATA_DIR macro.
std::string fixture(const std::string& name) {
    return std::string(TAVIX_TEST_DATA_DIR) + "/dds/" + name;
}

// Writes value little-endian, low byte first, as the DDS header fields are laid out; offset + 3
// must lie inside bytes.
void put32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A DDS file in memory: magic, 124-byte header, then dataLength bytes.
std::vector<unsigned char> makeDds(uint32_t width, uint32_t height, const char* fourcc, uint32_t linearSize,
                                   size_t dataLength) {
    // 128 covers the 4-byte magic and the 124-byte header; every header byte not set below stays
    // zero.
    std::vector<unsigned char> bytes(128 + dataLength);
    std::memcpy(bytes.data(), "DDS ", 4);
    // Offset 4 holds the header's own size, 12 the height and 16 the width (height comes first),
    // 20 the linear size and 84 the fourcc.
    put32(bytes, 4, 124);
    put32(bytes, 12, height);
    put32(bytes, 16, width);
    put32(bytes, 20, linearSize);
    std::memcpy(bytes.data() + 84, fourcc, 4);
    for (size_t i = 0; i < dataLength; ++i) {
        // A non-constant pattern (3, 10, 17, ...) lets the memcmp in the size tests catch data
        // copied from the wrong offset.
        bytes[128 + i] = static_cast<unsigned char>(i * 7 + 3);
    }
    return bytes;
}

// The record a rejected input must give: no data and every field zero.
void expectEmpty(const DDSImage& img) {
    EXPECT_EQ(img.data, nullptr);
    EXPECT_EQ(img.width, 0u);
    EXPECT_EQ(img.height, 0u);
    EXPECT_EQ(img.size, 0u);
    EXPECT_EQ(img.format, 0u);
}

// One accepted image: its dimensions and fourcc, the byte size the loader must report, and the
// format it must map the fourcc to.
struct SizeCase {
    uint32_t width;
    uint32_t height;
    const char* fourcc;
    uint32_t size;
    GLenum format;
};

class DDSSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DDSSizes, TopLevelSizeComesFromDimensionsAndBlockSize) {
    const SizeCase& c = GetParam();
    // The header's linear size and the data length both equal the expected top-level size, so the
    // file holds exactly one level.
    const auto bytes = makeDds(c.width, c.height, c.fourcc, c.size, c.size);
    const DDSImage img = loadDDSFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(img.data, nullptr);
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.size, c.size);
    EXPECT_EQ(img.format, c.format);
    EXPECT_EQ(std::memcmp(img.data, bytes.data() + 128, c.size), 0);
}

// Each size is ceil(w/4) * ceil(h/4) blocks of 8 bytes for DXT1 or 16 for DXT3 and DXT5. For 7x9
// DXT1 that is 2 * 3 * 8 = 48, for 5x3 DXT5 it is 2 * 1 * 16 = 32, and even a 1x1 image takes one
// whole block.
INSTANTIATE_TEST_SUITE_P(Formats, DDSSizes,
                         ::testing::Values(SizeCase{1, 1, "DXT1", 8, 0x83F1}, SizeCase{4, 4, "DXT1", 8, 0x83F1},
                                           SizeCase{5, 3, "DXT5", 32, 0x83F3}, SizeCase{5, 5, "DXT3", 64, 0x83F2},
                                           SizeCase{7, 9, "DXT1", 48, 0x83F1},
                                           SizeCase{256, 256, "DXT1", 32768, 0x83F1},
                                           SizeCase{64, 32, "DXT5", 2048, 0x83F3}));

TEST(DDS, FilesWithMipmapsKeepOnlyTheTopLevel) {
    const DDSImage img = loadDDS(fixture("dxt1_256_mips.dds").c_str());
    ASSERT_NE(img.data, nullptr);
    EXPECT_EQ(img.width, 256u);
    EXPECT_EQ(img.height, 256u);
    EXPECT_EQ(img.size, 32768u);
    EXPECT_EQ(img.format, 0x83F1u);
}

TEST(DDS, ReadsFixtureFilesOfEachFormat) {
    const DDSImage dxt1 = loadDDS(fixture("dxt1_1x1.dds").c_str());
    EXPECT_EQ(dxt1.size, 8u);
    EXPECT_EQ(dxt1.format, 0x83F1u);
    const DDSImage dxt3 = loadDDS(fixture("dxt3_8x8.dds").c_str());
    EXPECT_EQ(dxt3.size, 64u);
    EXPECT_EQ(dxt3.format, 0x83F2u);
    const DDSImage dxt5 = loadDDS(fixture("dxt5_5x3.dds").c_str());
    EXPECT_EQ(dxt5.size, 32u);
    EXPECT_EQ(dxt5.format, 0x83F3u);
}

TEST(DDS, LinearSizeLargerThanTheTopLevelIsAccepted) {
    // Some writers count the whole mipmap chain; only the top level is kept.
    const auto bytes = makeDds(8, 8, "DXT1", 40, 40);
    const DDSImage img = loadDDSFromMemory(bytes.data(), bytes.size());
    // 8x8 DXT1 is 2 * 2 blocks of 8 bytes, so the reported size is 32, not the header's 40.
    EXPECT_EQ(img.size, 32u);
    EXPECT_NE(img.data, nullptr);
}

class DDSRejects : public ::testing::TestWithParam<const char*> {};

TEST_P(DDSRejects, BrokenFileGivesTheEmptyRecord) {
    expectEmpty(loadDDS(fixture(GetParam()).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DDSRejects,
                         ::testing::Values("empty.dds", "magic_only.dds", "truncated_header.dds", "wrong_magic.dds",
                                           "magic_without_blank.dds", "unknown_fourcc.dds", "uncompressed.dds",
                                           "data_too_short.dds", "linear_size_too_small.dds",
                                           "linear_size_zero.dds", "linear_size_huge.dds", "huge_dimensions.dds",
                                           "width_wraps.dds", "zero_width.dds", "zero_height.dds",
                                           "no_such_file.dds"));

TEST(DDS, DirectoryAndNullPathGiveTheEmptyRecord) {
    // The data directory exists but is not a regular file, so loading it as an image must fail.
    expectEmpty(loadDDS(TAVIX_TEST_DATA_DIR));
    expectEmpty(loadDDS(nullptr));
    // A null buffer with a nonzero length must still give the empty record.
    expectEmpty(loadDDSFromMemory(nullptr, 200));
}

TEST(DDS, EveryTruncationOfAGoodFileIsRejected) {
    // 128 header bytes plus 64 data bytes, since 8x8 DXT5 is 2 * 2 blocks of 16.
    const auto bytes = makeDds(8, 8, "DXT5", 64, 64);
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A fresh copy of exactly `length` bytes lets AddressSanitizer catch any read past it.
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(length));
        const DDSImage img = loadDDSFromMemory(cut.data(), cut.size());
        EXPECT_EQ(img.data, nullptr) << "length " << length;
    }
    // The whole file is accepted, so each rejection above comes from the length alone.
    EXPECT_NE(loadDDSFromMemory(bytes.data(), bytes.size()).data, nullptr);
}

TEST(DDS, MovingLeavesTheSourceEmpty) {
    const auto bytes = makeDds(4, 4, "DXT1", 8, 8);
    DDSImage first = loadDDSFromMemory(bytes.data(), bytes.size());
    // Kept so the checks below show that moving hands over the same buffer rather than a copy.
    unsigned char* data = first.data;
    DDSImage second(std::move(first));
    EXPECT_EQ(first.data, nullptr);
    EXPECT_EQ(second.data, data);
    EXPECT_EQ(second.size, 8u);

    DDSImage third;
    third = std::move(second);
    EXPECT_EQ(second.data, nullptr);
    EXPECT_EQ(third.data, data);
}

} // namespace

namespace {

TEST(DDS, EveryShippedTextureIsAccepted) {
    int seen = 0;
    // Every .dds file in the source tree's assets/textures must load with data; files with other
    // extensions are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TAVIX_SOURCE_DIR) + "/assets/textures")) {
        if (entry.path().extension() != ".dds") continue;
        const DDSImage img = loadDDS(entry.path().c_str());
        EXPECT_NE(img.data, nullptr) << entry.path();
        EXPECT_GT(img.size, 0u) << entry.path();
        ++seen;
    }
    // Keeps the test from passing with nothing checked when the directory holds no textures.
    EXPECT_GT(seen, 0);
}

} // namespace

namespace {

namespace fs = std::filesystem;

// Bytes this process has read through read() and its kin, or -1 when the
// system does not count them.
long long bytesReadSoFar() {
    // The file is read as alternating word and number; the first read that fails ends the loop and
    // gives -1.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

class DDSFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern names the created
        // directory.
        std::string pattern = (fs::temp_directory_path() / "tavix-dds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error code keeps a failed cleanup from throwing and failing the test.
        fs::remove_all(dir, ignored);
    }

    // A file of the given size (sparse beyond its header and first level).
    fs::path write(const std::string& name, const std::vector<unsigned char>& bytes, std::uintmax_t size) {
        const fs::path path = dir / name;
        // The temporary stream is destroyed at the end of this statement, flushing and closing the
        // file before resize_file extends it with a hole.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        fs::resize_file(path, size);
        return path;
    }

    // Set by SetUp; every file a test writes goes below it, and TearDown removes it.
    fs::path dir;
};

TEST_F(DDSFiles, OnlyTheHeaderAndTheTopLevelAreRead) {
    // 200 MiB, of which the header asks for the first 8 bytes after it.
    const fs::path path = write("big.dds", makeDds(4, 4, "DXT1", 8, 8), std::uintmax_t(200) << 20);
    const long long before = bytesReadSoFar();
    // Without the counter the read bound cannot be checked, so the whole test is skipped.
    if (before < 0) {
        GTEST_SKIP() << "the system does not count the bytes a process reads";
    }
    const DDSImage img = loadDDS(path.c_str());
    const long long read = bytesReadSoFar() - before;
    ASSERT_NE(img.data, nullptr);
    EXPECT_EQ(img.size, 8u);
    // Reading the whole 200 MiB would pass this 64 KiB bound by far.
    EXPECT_LT(read, 64 * 1024) << "bytes read";
}

TEST_F(DDSFiles, FilesThatAreNotReadSayWhy) {
    const auto good = makeDds(4, 4, "DXT1", 8, 8);
    // 30 GiB and 256 MiB plus one byte both exceed the file-size limit, yet as sparse files they
    // take almost no disk space.
    const fs::path huge = write("huge.dds", good, std::uintmax_t(30) << 30);
    const fs::path overLimit = write("over.dds", good, (std::uintmax_t(256) << 20) + 1);
    const fs::path folder = dir / "folder.dds";
    fs::create_directory(folder);
    const fs::path fifo = dir / "fifo.dds";
    // Opening a FIFO for reading blocks until a writer appears, so a loader that reached the open
    // would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = dir / "zero.dds";
    // The link is followed, so the refusal names a device, not a link.
    fs::create_symlink("/dev/zero", zero);

    const std::pair<fs::path, std::string> refused[] = {
        {huge, "it is larger than 256 MiB"},
        {overLimit, "it is larger than 256 MiB"},
        {folder, "it is a directory, not a regular file"},
        {fifo, "it is a FIFO, not a regular file"},
        {zero, "it is a device, not a regular file"},
    };
    for (const auto& [path, reason] : refused) {
        std::string refusal;
        expectEmpty(loadDDS(path.c_str(), &refusal));
        EXPECT_EQ(refusal, reason) << path;
    }
    // A missing or broken file is no refusal: the caller's own words fit it.
    for (const fs::path& path : {dir / "missing.dds", write("bad.dds", makeDds(4, 4, "DX10", 8, 8), 136)}) {
        std::string refusal = "untouched";
        expectEmpty(loadDDS(path.c_str(), &refusal));
        EXPECT_EQ(refusal, "untouched") << path;
    }
}

} // namespace

namespace {

// The most pixels a texture may have, in two shapes, and one row or column
// more: a larger image is refused with its size before its bytes are read,
// since the driver would keep many times the file's bytes for it.
struct PixelBoundCase {
    uint32_t width;
    uint32_t height;
    const char* fourcc;
    // Whether the loader must accept the image; the limit is 16777216 pixels.
    bool kept;
};

// Reuses DDSFiles's temporary directory and sparse write while taking PixelBoundCase parameters.
class DDSPixelBound : public DDSFiles, public ::testing::WithParamInterface<PixelBoundCase> {};

TEST_P(DDSPixelBound, LargerImagesAreRefusedWithTheirSizeUnread) {
    const PixelBoundCase& c = GetParam();
    // DXT1 packs a 4x4 block into 8 bytes; DXT3 and DXT5 take 16.
    const uint64_t blockSize = std::strcmp(c.fourcc, "DXT1") == 0 ? 8 : 16;
    // Computed in 64 bits; the largest case, 16384x16384 DXT1, is 4096 * 4096 * 8 = 128 MiB, which
    // still fits the uint32_t linear size.
    const uint64_t size = ((uint64_t(c.width) + 3) / 4) * ((uint64_t(c.height) + 3) / 4) * blockSize;
    // No data bytes are written; resizing to 128 + size makes the file long enough for its header
    // while its level is a hole.
    const fs::path path = write("image.dds", makeDds(c.width, c.height, c.fourcc, uint32_t(size), 0), 128 + size);

    const long long before = bytesReadSoFar();
    std::string refusal = "untouched";
    const DDSImage img = loadDDS(path.c_str(), &refusal);
    const long long read = bytesReadSoFar() - before;
    if (c.kept) {
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.size, size);
        EXPECT_EQ(refusal, "untouched");
    } else {
        expectEmpty(img);
        EXPECT_EQ(refusal, "it is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                               " pixels, more than the 16777216 (4096 x 4096) a texture may have");
        // Only the read bound is skipped when the counter is missing, since the refusal text can
        // still be checked.
        if (before >= 0) {
            EXPECT_LT(read, 64 * 1024) << "bytes read";
        }
    }
    // The same image in memory gets the same answer.
    if (size <= (uint64_t(32) << 20)) {
        const auto bytes = makeDds(c.width, c.height, c.fourcc, uint32_t(size), size_t(size));
        EXPECT_EQ(loadDDSFromMemory(bytes.data(), bytes.size()).empty(), !c.kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DDSPixelBound,
                         ::testing::Values(PixelBoundCase{4096, 4096, "DXT1", true},
                                           PixelBoundCase{16384, 1024, "DXT5", true},
                                           PixelBoundCase{4096, 4097, "DXT1", false},
                                           PixelBoundCase{4097, 4096, "DXT5", false},
                                           PixelBoundCase{8192, 8192, "DXT1", false},
                                           PixelBoundCase{16384, 16384, "DXT1", false}),
                         [](const ::testing::TestParamInfo<PixelBoundCase>& test) {
                             // Names such as DXT1_4096x4096 hold only characters test names allow,
                             // and the fourcc and size make each one unique.
                             return std::string(test.param.fourcc) + "_" + std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

} // namespace
