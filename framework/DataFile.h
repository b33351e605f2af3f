#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The most the game reads of one file of each kind: far above anything it
// ships, far below what would exhaust memory. A larger file is refused.
inline constexpr std::uint64_t kSettingsFileLimit = std::uint64_t(1) << 20;
inline constexpr std::uint64_t kShaderFileLimit = std::uint64_t(1) << 20;
inline constexpr std::uint64_t kModelFileLimit = std::uint64_t(256) << 20;
inline constexpr std::uint64_t kTextureFileLimit = std::uint64_t(256) << 20;
inline constexpr std::uint64_t kFontFileLimit = std::uint64_t(64) << 20;

// Why a shader file holding a zero byte is refused: no GLSL source holds
// one, and the driver would compile the code before it alone.
inline constexpr const char* kZeroByteInShader = "it holds a zero byte, which no shader source holds";

// Which file a data file is, whatever name reached it: hard links, symbolic
// links and other spellings of one file have one identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// One data file of the game, opened for reading. Only a regular file of at
// most limit bytes is kept open; a directory, FIFO, device or socket (also
// behind a symbolic link) is refused without waiting, so that no file in
// assets/ can block the game or make it read without end. A path holding a
// zero byte is refused: the system would open the name before it.
class DataFile {
public:
    // How the path is followed. Links::Refused opens exactly the path given,
    // as a path already resolved and checked reads: a symbolic link found in
    // it (put there since it was checked) refuses the file.
    enum class Links { Followed, Refused };

    DataFile(const std::string& path, std::uint64_t limit, Links links = Links::Followed);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    // Nothing at the path (or a path through something that is no directory).
    [[nodiscard]] bool missing() const { return missing_; }
    // Why the file is not open or a read failed, as a clause to follow the
    // file's name ("it is a FIFO, not a regular file"); empty while all is well.
    [[nodiscard]] const std::string& problem() const { return problem_; }
    // The file's size when it was opened.
    [[nodiscard]] std::uint64_t size() const { return size_; }
    // The file that was opened, also when it was then refused for its kind
    // or size; none when nothing was opened.
    [[nodiscard]] const std::optional<FileIdentity>& identity() const { return identity_; }

    // Reads exactly count bytes from where the last read ended. False, with
    // problem() set, when the file ends before or cannot be read.
    [[nodiscard]] bool read(void* out, std::size_t count);
    // Appends everything from where the last read ended to the end of the
    // file, as large as it was when opened, to bytes. False, with problem()
    // set, when the file cannot be read.
    [[nodiscard]] bool readRest(std::string& bytes);

private:
    void fail(std::string problem);

    int fd_ = -1;
    bool missing_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t limit_ = 0;
    std::uint64_t consumed_ = 0;
    std::optional<FileIdentity> identity_;
    std::string problem_;
};

// Reads a whole data file into bytes (replacing what they held). False when
// it is missing or refused; refusal then says why a file that is there was
// not read, and is empty for a missing one.
[[nodiscard]] bool readDataFile(const std::string& path, std::uint64_t limit, std::string& bytes,
                                std::string* refusal = nullptr);

// Reads a shader file as readDataFile does (within kShaderFileLimit), and
// refuses one that holds a zero byte, with kZeroByteInShader: Mesa compiles
// a source only up to its first zero byte, whatever length it is given, so
// that the valid code before it would build.
[[nodiscard]] bool readShaderFile(const std::string& path, std::string& code, std::string* refusal = nullptr);

// Why what is at path is not a data file the game reads, told without
// opening it: its kind as DataFile names it ("it is a device, not a regular
// file"), or why it cannot be looked at; empty for a regular file.
[[nodiscard]] std::string fileKindProblem(const std::string& path);

// Where text of at most limit bytes ends without splitting a UTF-8
// character: limit, or up to three bytes before it; the whole text when it
// is no longer.
[[nodiscard]] std::size_t characterBoundary(std::string_view text, std::size_t limit);

// Text taken from a data file as the console and the window title show it:
// every control character (U+0000 to U+001F and U+007F to U+009F) and every
// byte that is not part of a valid UTF-8 character is written as \xNN (ESC
// as \x1b), so that a file can neither steer the player's terminal nor hand
// the window manager broken text. Other text is kept as it is.
[[nodiscard]] std::string printableText(std::string_view text);

// Text the OpenGL driver writes about data files (a shader's compile or link
// log, a debug message) as the console shows it: printable as printableText
// makes it, but for its line breaks, which are kept. A shader can make the
// driver repeat any bytes of its source.
[[nodiscard]] std::string printableLog(std::string_view text);

// A name taken from a data file (an object, group, material, texture or file
// name) as log lines show it: printable as printableText makes it, up to
// kLoggedNameLimit bytes of what is shown, cut between characters and never
// inside a \xNN, followed by how many bytes of the name were left out. A file
// can hold a name of many megabytes, and some log lines repeat it.
inline constexpr std::size_t kLoggedNameLimit = 256;
[[nodiscard]] std::string loggedName(std::string_view name);
