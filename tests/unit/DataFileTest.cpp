#include "framework/DataFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavix-datafile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

fs::path writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

fs::path makeFifo(const fs::path& path) {
    if (mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    return path;
}

// Guards a test against a reader that waits on a FIFO: as soon as anyone
// opens the FIFO for reading, it opens and closes the writing end, so that
// the reader sees an empty file instead of hanging the test.
class FifoRescue {
public:
    explicit FifoRescue(fs::path fifo)
        : thread_([this, fifo = std::move(fifo)] {
              while (!stop_) {
                  const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~FifoRescue() {
        stop_ = true;
        thread_.join();
    }
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct FileCase {
    std::string name;
    std::function<fs::path(const fs::path& dir)> make;
    std::uint64_t limit;
    bool read;               // read whole
    std::string bytes;       // what was read
    bool missing;
    std::string refusal;     // why a file that is there was not read
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

const std::string kModel = "o Cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

std::vector<FileCase> fileCases() {
    const auto regular = [](const std::string& bytes) {
        return [bytes](const fs::path& dir) { return writeFile(dir / "file", bytes); };
    };
    return {
        {"Regular", regular(kModel), kModelFileLimit, true, kModel, false, ""},
        {"Empty", regular(""), kModelFileLimit, true, "", false, ""},
        {"ExactlyTheLimit", regular(std::string(16, 'x')), 16, true, std::string(16, 'x'), false, ""},
        {"LinkToARegularFile",
         [](const fs::path& dir) {
             fs::create_symlink(writeFile(dir / "target", kModel), dir / "link");
             return dir / "link";
         },
         kModelFileLimit, true, kModel, false, ""},
        {"OneByteOverTheLimit", regular(std::string(17, 'x')), 16, false, "", false, "it is larger than 16 bytes"},
        // Nothing of it is read: a sparse file takes no room on disk.
        {"FarOverTheLimit",
         [](const fs::path& dir) {
             const fs::path path = writeFile(dir / "huge", kModel);
             fs::resize_file(path, std::uint64_t(30) << 30);
             return path;
         },
         kModelFileLimit, false, "", false, "it is larger than 256 MiB"},
        {"Directory",
         [](const fs::path& dir) {
             fs::create_directory(dir / "ball.obj");
             return dir / "ball.obj";
         },
         kModelFileLimit, false, "", false, "it is a directory, not a regular file"},
        {"Fifo", [](const fs::path& dir) { return makeFifo(dir / "fifo"); }, kShaderFileLimit, false, "", false,
         "it is a FIFO, not a regular file"},
        {"LinkToAFifo",
         [](const fs::path& dir) {
             fs::create_symlink(makeFifo(dir / "fifo"), dir / "link");
             return dir / "link";
         },
         kShaderFileLimit, false, "", false, "it is a FIFO, not a regular file"},
        {"LinkToDevZero",
         [](const fs::path& dir) {
             fs::create_symlink("/dev/zero", dir / "zero.mtl");
             return dir / "zero.mtl";
         },
         kModelFileLimit, false, "", false, "it is a device, not a regular file"},
        {"Missing", [](const fs::path& dir) { return dir / "no_such_file"; }, kModelFileLimit, false, "", true, ""},
        {"DanglingLink",
         [](const fs::path& dir) {
             fs::create_symlink(dir / "gone", dir / "link");
             return dir / "link";
         },
         kModelFileLimit, false, "", true, ""},
        {"BelowARegularFile",
         [](const fs::path& dir) { return writeFile(dir / "file", kModel) / "inner"; }, kModelFileLimit, false, "",
         true, ""},
        // The system would open the name up to its zero byte: another file,
        // or none.
        {"ZeroByteAfterARegularFilesName",
         [](const fs::path& dir) {
             return fs::path(writeFile(dir / "file", kModel).string() + std::string("\0.mtl", 5));
         },
         kModelFileLimit, false, "", false, "its name holds a zero byte"},
        {"ZeroByteAfterAMissingName",
         [](const fs::path& dir) { return fs::path((dir / "no_such_file").string() + std::string(1, '\0')); },
         kModelFileLimit, false, "", false, "its name holds a zero byte"},
    };
}

class DataFileRead : public testing::TestWithParam<FileCase> {};

TEST_P(DataFileRead, ReadsRegularFilesWithinTheLimitAndRefusesTheRestWithoutWaiting) {
    const FileCase& c = GetParam();
    TempDir dir;
    const fs::path path = c.make(dir.path());
    const bool fifo = fs::is_fifo(path);
    std::unique_ptr<FifoRescue> rescue = fifo ? std::make_unique<FifoRescue>(path) : nullptr;

    std::string bytes = "left over";
    std::string refusal = "untouched";
    EXPECT_EQ(readDataFile(path.string(), c.limit, bytes, &refusal), c.read);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(refusal, c.read ? "untouched" : c.refusal);

    const DataFile file(path.string(), c.limit);
    EXPECT_EQ(file.isOpen(), c.read);
    EXPECT_EQ(file.missing(), c.missing);
    EXPECT_EQ(file.problem().empty(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileRead, testing::ValuesIn(fileCases()),
                         [](const testing::TestParamInfo<FileCase>& test) { return test.param.name; });

// A path that was resolved and checked is opened exactly as it is: a link
// or a file that stands in it since (a link swapped in between) refuses the
// file. Every name of one file, hard links too, gives one identity.
TEST(DataFile, OpensACheckedPathExactlyAndKnowsTheFileByItsIdentity) {
    TempDir dir;
    const fs::path& d = dir.path();
    writeFile(d / "lib.mtl", kModel);
    fs::create_directory(d / "real");
    writeFile(d / "real/lib.mtl", kModel);
    fs::create_directory_symlink("real", d / "linked");
    fs::create_symlink("lib.mtl", d / "link.mtl");
    fs::create_hard_link(d / "lib.mtl", d / "hard.mtl");
    const std::string changed = "its path changed while it was opened: a symbolic link or a file now stands in it";
    struct Row {
        fs::path path;
        bool open;
        bool missing;
        std::string problem;
    };
    const Row rows[] = {
        {d / "lib.mtl", true, false, ""},
        {d / "real/lib.mtl", true, false, ""},
        {d / "./real/../hard.mtl", true, false, ""},
        {d / "linked/lib.mtl", false, false, changed},
        {d / "link.mtl", false, false, changed},
        {d / "lib.mtl/inner.mtl", false, false, changed},
        {d / "none.mtl", false, true, "there is no such file"},
        {d / "real", false, false, "it is a directory, not a regular file"},
    };
    for (const Row& row : rows) {
        const DataFile file(row.path.string(), kModelFileLimit, DataFile::Links::Refused);
        EXPECT_EQ(file.isOpen(), row.open) << row.path;
        EXPECT_EQ(file.missing(), row.missing) << row.path;
        EXPECT_EQ(file.problem(), row.problem) << row.path;
        // What was opened is known, also when it was refused for its kind.
        EXPECT_EQ(file.identity().has_value(), row.open || row.path == d / "real") << row.path;
    }
    const auto identity = [](const fs::path& path) {
        return DataFile(path.string(), kModelFileLimit).identity().value_or(FileIdentity{});
    };
    const FileIdentity lib = identity(d / "lib.mtl");
    for (const char* name : {"hard.mtl", "link.mtl", "linked/../lib.mtl"}) {
        const FileIdentity same = identity(d / name);
        EXPECT_FALSE(same < lib || lib < same) << name;
    }
    const FileIdentity other = identity(d / "real/lib.mtl");
    EXPECT_TRUE(other < lib || lib < other);
}

TEST(DataFile, ReadsPiecesInOrderAndTellsAnEarlyEndFromAnError) {
    TempDir dir;
    const fs::path path = writeFile(dir.path() / "file", "abcdef");
    DataFile file(path.string(), kModelFileLimit);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 6u);
    char head[4];
    ASSERT_TRUE(file.read(head, sizeof head));
    EXPECT_EQ(std::string(head, sizeof head), "abcd");
    std::string rest = "x";
    ASSERT_TRUE(file.readRest(rest));
    EXPECT_EQ(rest, "xef");
    // At the end: a short file, not a broken one.
    EXPECT_FALSE(file.read(head, 1));
    EXPECT_TRUE(file.problem().empty());
}

// What a name from a data file looks like on the console: no byte of it can
// steer a terminal, and the cut never splits a character or an escape.
struct ShownNameCase {
    const char* name;
    std::string text;
    std::string printable;  // printableText
    std::string logged;     // loggedName
};

std::vector<ShownNameCase> shownNameCases() {
    const std::string limit(kLoggedNameLimit, 'a');
    const std::string utf8 = "ball \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB1"; // e-acute, euro, billiard ball
    return {
        {"PlainTextAndUtf8StayAsTheyAre", utf8, utf8, utf8},
        {"ColourSequence", "red\x1b[31mtext", "red\\x1b[31mtext", "red\\x1b[31mtext"},
        {"TitleSequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07", "\\x1b]0;owned\\x07"},
        {"OtherControls", std::string("a\0b\tc\rd\x7f", 8), "a\\x00b\\x09c\\x0dd\\x7f", "a\\x00b\\x09c\\x0dd\\x7f"},
        // U+009B is a one-character CSI to some terminals.
        {"C1Control", "x\xC2\x9B" "31m\xC2\xA0", "x\\xc2\\x9b31m\xC2\xA0", "x\\xc2\\x9b31m\xC2\xA0"},
        // Stray continuation, overlong, surrogate, past U+10FFFF, cut short.
        {"InvalidUtf8", "\x80|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82",
         "\\x80|\\xc0\\xaf|\\xed\\xa0\\x80|\\xf4\\x90\\x80\\x80|\\xe2\\x82",
         "\\x80|\\xc0\\xaf|\\xed\\xa0\\x80|\\xf4\\x90\\x80\\x80|\\xe2\\x82"},
        // The limit counts what is shown: 64 escapes fill it.
        {"EscapesFillTheLimit", std::string(100, '\x1b'), [] {
             std::string all;
             for (int i = 0; i < 100; ++i) all += "\\x1b";
             return all;
         }(), [] {
             std::string kept;
             for (int i = 0; i < 64; ++i) kept += "\\x1b";
             return kept + "[... 36 more bytes]";
         }()},
        // An escape that would end past the limit is left out whole.
        {"EscapeAcrossTheLimit", limit.substr(2) + "\x1b" + "cd", limit.substr(2) + "\\x1bcd",
         limit.substr(2) + "[... 3 more bytes]"},
        {"OneByteOver", limit + "b", limit + "b", limit + "[... 1 more bytes]"},
        {"CharacterAcrossTheLimit", limit.substr(1) + "\xC3\xA9", limit.substr(1) + "\xC3\xA9",
         limit.substr(1) + "[... 2 more bytes]"},
    };
}

class ShownName : public testing::TestWithParam<ShownNameCase> {};

TEST_P(ShownName, HoldsNoControlByteAndNoBrokenUtf8) {
    EXPECT_EQ(printableText(GetParam().text), GetParam().printable);
    EXPECT_EQ(loggedName(GetParam().text), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownName, testing::ValuesIn(shownNameCases()),
                         [](const testing::TestParamInfo<ShownNameCase>& test) { return test.param.name; });

// What the driver writes about a shader keeps its lines, and nothing else of
// the shader's bytes reaches the terminal: a line "#error" repeats its text.
TEST(ShownLog, KeepsLineBreaksAndEscapesEveryOtherControlByte) {
    const struct {
        std::string log;
        std::string shown;
    } cases[] = {
        {"0:2(1): error: #error \x1b]0;x\x07\x1b[31m\n", "0:2(1): error: #error \\x1b]0;x\\x07\\x1b[31m\n"},
        {"one\ntwo\n\nthree", "one\ntwo\n\nthree"},
        {"tab\tcr\r\n\xff\xC2\x9B", "tab\\x09cr\\x0d\n\\xff\\xc2\\x9b"},
        {std::string("zero\0byte", 9), "zero\\x00byte"},
        {"", ""},
        {"\n", "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printableLog(c.log), c.shown) << printableText(c.log);
    }
    // No cut: a log is shown whole.
    const std::string longLine(3 * kLoggedNameLimit, 'e');
    EXPECT_EQ(printableLog(longLine), longLine);
}

} // namespace
