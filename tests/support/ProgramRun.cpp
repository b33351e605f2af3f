/*
 * Starts the real program with fork and execv, with standard input from /dev/null and both output
 * streams sent to files in a fresh temporary directory. It then polls the child with waitpid until
 * it ends or a timeout kills it, and collect reads both files into a RunResult. TempAssets gives a
 * run its own copy of the assets tree to work in. running, wait and the destructor share finished_
 * and status_: once waitpid has reaped the child, finished_ stops any further wait or kill on that
 * pid.
 */
#include "ProgramRun.h"

#include "DeepPath.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace tavixtest {
namespace {

// mkdtemp replaces the trailing XXXXXX in place and creates the directory, so pattern then holds
// the real path.
fs::path makeTempDir(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    return pattern;
}

} // namespace

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TempAssets::TempAssets() : dir_(makeTempDir("tavix-assets-")) {
    fs::copy(fs::path(TAVIX_SOURCE_DIR) / "assets", assets(), fs::copy_options::recursive);
}

// removeTree also removes trees nested deeper than PATH_MAX, which std::filesystem::remove_all
// cannot.
TempAssets::~TempAssets() { removeTree(dir_); }

void TempAssets::writeSettings(const std::string& text) const {
    // Truncates, so the file holds exactly text. An empty text leaves an empty file, not the
    // missing file that removeSettings gives.
    std::ofstream(assets() / "settings.ini", std::ios::binary | std::ios::trunc) << text;
}

void TempAssets::removeSettings() const { fs::remove(assets() / "settings.ini"); }

ProgramRun::ProgramRun(const std::string& program, const fs::path& workDir, const std::vector<std::string>& args,
                       const std::vector<std::string>& unsetEnv) {
    const fs::path logDir = makeTempDir("tavix-run-");
    outPath_ = logDir / "stdout";
    errPath_ = logDir / "stderr";

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());

    // After fork both processes run on from here. Only the child (pid_ 0) redirects its streams
    // and execs; the parent returns at once with the child's pid.
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Opened in the child, so the parent holds no descriptors to these files. A failed open,
        // chdir or execv ends the child with 127, which reaches the parent as exitCode 127.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0) {
            _exit(127);
        }
        // unsetenv in the child changes only the child's environment, which execv passes on to the
        // program.
        for (const std::string& name : unsetEnv) {
            unsetenv(name.c_str());
        }
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // execv wants a null-terminated array of char pointers; argv[0] is the program path
        // itself.
        std::vector<char*> cargv;
        for (std::string& arg : argv) {
            cargv.push_back(arg.data());
        }
        cargv.push_back(nullptr);
        execv(program.c_str(), cargv.data());
        _exit(127);
    }
}

ProgramRun::~ProgramRun() {
    // A child that still runs is killed and reaped, so no zombie remains. A child already reaped
    // is left alone, since its pid may already belong to another process.
    if (pid_ > 0 && !finished_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    // Removes the whole per-run log directory. Errors are ignored so the destructor does not
    // throw.
    fs::remove_all(outPath_.parent_path(), ignored);
}

bool ProgramRun::running() {
    if (finished_) {
        return false;
    }
    // With WNOHANG, waitpid returns 0 while the child runs. The reaping call stores the status
    // that collect later decodes.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        finished_ = true;
    }
    return !finished_;
}

std::uint64_t ProgramRun::peakResidentBytes() const {
    if (finished_) {
        return 0;
    }
    // VmHWM in the kernel's status file is the peak resident size in kB, so 123456 kB gives
    // 126418944 bytes. The loop gives 0 if the file or the line is missing.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // "VmHWM:     123456 kB"
        if (line.rfind("VmHWM:", 0) == 0) {
            // substr(6) keeps the leading spaces and the kB suffix; stoull skips the blanks and
            // stops at the first non-digit.
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

RunResult ProgramRun::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms. Past the deadline the child is killed and reaped with a blocking waitpid,
    // which usually yields exitCode -1 and timedOut true.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            finished_ = true;
            return collect(status_, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return collect(status_, false);
}

RunResult ProgramRun::collect(int status, bool timedOut) const {
    RunResult result;
    result.timedOut = timedOut;
    // WIFEXITED is false for a death by signal, so a killed program gives -1. A normal exit gives
    // its code, 0 to 255.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = readFile(outPath_);
    result.errors = readFile(errPath_);
    return result;
}

std::string tavixBinary() { return std::string(TAVIX_BIN_DIR) + "/tavix"; }

RunResult runTavix(const TempAssets& assets, std::chrono::milliseconds timeout) {
    ProgramRun run(tavixBinary(), assets.dir());
    return run.wait(timeout);
}

} // namespace tavixtest
