#include "framework/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

std::string kindProblem(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a directory, not a regular file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    return "it is not a regular file";
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes % (std::uint64_t(1) << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes % (std::uint64_t(1) << 10) == 0) {
        return std::to_string(bytes >> 10) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

// Nothing at the path, or a path through something that is no directory.
bool meansMissing(int error) { return error == ENOENT || error == ENOTDIR; }

std::string tooLarge(std::uint64_t limit) { return "it is larger than " + sizeText(limit); }

std::string cannot(const char* what, int error) {
    return std::string("it cannot be ") + what + ": " + std::strerror(error);
}

// read() that goes on after a signal; the count read, or -1.
ssize_t readSome(int fd, void* out, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, out, count);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

// Opens path one folder at a time from where it starts, following no
// symbolic link on the way or at its end: what is opened is at exactly that
// path. -1 with errno set when it cannot be.
int openWithoutLinks(const std::string& path, int flags) {
    int folder = AT_FDCWD;
    if (!path.empty() && path[0] == '/') {
        folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            return -1;
        }
    }
    int fd = -1;
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty() && end < path.size()) {
            continue;
        }
        const bool last = end == path.size();
        // A link in the folders fails O_DIRECTORY with O_NOFOLLOW; at the
        // end, O_NOFOLLOW alone fails it.
        fd = ::openat(folder, part.empty() ? "." : part.c_str(),
                      last ? flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (folder != AT_FDCWD) {
            ::close(folder);
        }
        errno = error;
        if (fd < 0 || last) {
            break;
        }
        folder = fd;
        fd = -1;
    }
    return fd;
}

} // namespace

DataFile::DataFile(const std::string& path, std::uint64_t limit, Links links) : limit_(limit) {
    // The system would open the name only up to its first zero byte: another file.
    if (path.find('\0') != std::string::npos) {
        fail("its name holds a zero byte");
        return;
    }
    // O_NONBLOCK: opening a FIFO does not wait for a writer. What the
    // descriptor is decides whether it is read.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = links == Links::Followed ? ::open(path.c_str(), flags) : openWithoutLinks(path, flags);
    if (fd < 0) {
        const int error = errno;
        missing_ = meansMissing(error);
        if (links == Links::Refused && (error == ELOOP || error == ENOTDIR)) {
            missing_ = false;
            fail("its path changed while it was opened: a symbolic link or a file now stands in it");
        } else {
            fail(missing_ ? "there is no such file" : cannot("opened", error));
        }
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        fail(cannot("looked at", errno));
        ::close(fd);
        return;
    }
    identity_ = FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
    if (!S_ISREG(info.st_mode)) {
        fail(kindProblem(info.st_mode));
    } else if (std::uint64_t(info.st_size) > limit) {
        fail(tooLarge(limit));
    } else {
        fd_ = fd;
        size_ = std::uint64_t(info.st_size);
        return;
    }
    ::close(fd);
}

DataFile::~DataFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DataFile::fail(std::string problem) {
    problem_ = std::move(problem);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool DataFile::read(void* out, std::size_t count) {
    if (fd_ < 0) {
        return false;
    }
    if (count > limit_ - consumed_) {
        fail(tooLarge(limit_));
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = readSome(fd_, bytes + done, count - done);
        if (got < 0) {
            fail(cannot("read", errno));
            return false;
        }
        if (got == 0) {
            // Ends early: a matter of the file's content, not of the file.
            return false;
        }
        done += std::size_t(got);
        consumed_ += std::uint64_t(got);
    }
    return true;
}

bool DataFile::readRest(std::string& bytes) {
    if (fd_ < 0) {
        return false;
    }
    // The size seen at opening is read in one go, straight into the string;
    // what a file grows by meanwhile is not read.
    const std::size_t start = bytes.size();
    const std::size_t expected = std::size_t(size_ > consumed_ ? size_ - consumed_ : 0);
    bytes.resize(start + expected);
    std::size_t done = 0;
    while (done < expected) {
        const ssize_t got = readSome(fd_, bytes.data() + start + done, expected - done);
        if (got < 0) {
            fail(cannot("read", errno));
            bytes.resize(start);
            return false;
        }
        if (got == 0) {
            break; // shrunk since it was opened
        }
        done += std::size_t(got);
    }
    bytes.resize(start + done);
    consumed_ += done;
    return true;
}

bool readDataFile(const std::string& path, std::uint64_t limit, std::string& bytes, std::string* refusal) {
    bytes.clear();
    DataFile file(path, limit);
    if (file.isOpen() && file.readRest(bytes)) {
        return true;
    }
    std::string().swap(bytes);
    if (refusal != nullptr) {
        *refusal = file.missing() ? std::string() : file.problem();
    }
    return false;
}

bool readShaderFile(const std::string& path, std::string& code, std::string* refusal) {
    if (!readDataFile(path, kShaderFileLimit, code, refusal)) {
        return false;
    }
    if (code.find('\0') == std::string::npos) {
        return true;
    }
    std::string().swap(code);
    if (refusal != nullptr) {
        *refusal = kZeroByteInShader;
    }
    return false;
}

std::string fileKindProblem(const std::string& path) {
    struct stat info {};
    if (path.find('\0') != std::string::npos) {
        return "its name holds a zero byte";
    }
    if (::stat(path.c_str(), &info) != 0) {
        return meansMissing(errno) ? "there is no such file" : cannot("looked at", errno);
    }
    return S_ISREG(info.st_mode) ? std::string() : kindProblem(info.st_mode);
}

std::size_t characterBoundary(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Continuation bytes are 10xxxxxx; a character has at most three of them.
    std::size_t end = limit;
    while (end + 3 > limit && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

namespace {

// The length of the valid UTF-8 character that starts at text[at]: 1 to 4,
// or 0 for a byte that starts none (a stray continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF, or a character cut short).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// The next piece of text as it is shown, starting at text[at]: a character
// as it stands, or one byte written as \xNN. Returns the bytes it stands for.
std::size_t nextShown(std::string_view text, std::size_t at, std::string& shown) {
    const std::size_t length = utf8Length(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    // C0 controls and DEL; C1 controls are U+0080 to U+009F, 0xC2 0x80 to 0xC2 0x9F.
    const bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                         (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0);
    if (length == 0 || control) {
        static const char digits[] = "0123456789abcdef";
        shown = {'\\', 'x', digits[lead >> 4], digits[lead & 0xF]};
        return 1;
    }
    shown.assign(text.substr(at, length));
    return length;
}

// Text as it is shown, as far as it fits within limit bytes of what is
// shown, cut between characters and escapes; at gets how many bytes of text
// that took.
std::string shownText(std::string_view text, std::size_t limit, std::size_t& at) {
    std::string shown;
    shown.reserve(std::min(text.size(), limit));
    std::string piece;
    at = 0;
    while (at < text.size()) {
        const std::size_t used = nextShown(text, at, piece);
        if (shown.size() + piece.size() > limit) {
            break;
        }
        shown += piece;
        at += used;
    }
    return shown;
}

} // namespace

std::string printableText(std::string_view text) {
    std::size_t used = 0;
    return shownText(text, std::string::npos, used);
}

std::string printableLog(std::string_view text) {
    std::string shown;
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        shown += printableText(text.substr(begin, end - begin));
        if (end < text.size()) {
            shown += '\n';
        }
        begin = end + 1;
    }
    return shown;
}

std::string loggedName(std::string_view name) {
    std::size_t used = 0;
    std::string shown = shownText(name, kLoggedNameLimit, used);
    if (used < name.size()) {
        shown += "[... " + std::to_string(name.size() - used) + " more bytes]";
    }
    return shown;
}
