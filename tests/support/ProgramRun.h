#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavixtest {

// A temporary working directory with a copy of the repository's assets/
// tree, for runs of the real program that change or remove files. Removed
// again on destruction.
class TempAssets {
public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // The directory to run the program in; it holds assets/.
    [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
    [[nodiscard]] std::filesystem::path assets() const { return dir_ / "assets"; }

    void writeSettings(const std::string& text) const;
    void removeSettings() const;

private:
    std::filesystem::path dir_;
};

// A whole file's bytes; empty when it cannot be read.
[[nodiscard]] std::string readFile(const std::filesystem::path& path);

struct RunResult {
    int exitCode = -1;      // -1 when the program was killed or died of a signal
    bool timedOut = false;  // killed after the time limit
    std::string output;     // standard output
    std::string errors;     // standard error
};

// A program started in the background with standard input from /dev/null
// (not a terminal) and both output streams captured. Killed on destruction
// if it still runs.
class ProgramRun {
public:
    // unsetEnv: variables removed from the program's environment.
    ProgramRun(const std::string& program, const std::filesystem::path& workDir,
               const std::vector<std::string>& args = {}, const std::vector<std::string>& unsetEnv = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] bool running();
    // The most memory the program has held resident so far, in bytes; 0
    // once it has ended or when the system does not say.
    [[nodiscard]] std::uint64_t peakResidentBytes() const;
    // Waits for the end, killing the program once the timeout has passed.
    RunResult wait(std::chrono::milliseconds timeout);

private:
    [[nodiscard]] RunResult collect(int status, bool timedOut) const;

    pid_t pid_ = -1;
    bool finished_ = false;
    int status_ = 0;
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
};

// build/bin/tavix
[[nodiscard]] std::string tavixBinary();

// Runs the game in the temporary directory until it ends by itself or the
// timeout kills it.
RunResult runTavix(const TempAssets& assets, std::chrono::milliseconds timeout);

} // namespace tavixtest
