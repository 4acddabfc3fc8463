#pragma once
// The game binary started as a user starts it, for tests of the command line and of whole runs.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace game_process {

struct Result {
    int status = -1;     // the exit status; -1 when killed by a signal
    std::string output;  // stdout and stderr together
};

// A run that has been started and is read to its end by finish(): several can run side by side.
class Running {
public:
    // The time-out turns a run that would hang into a failure (status 124) instead of a stuck test.
    explicit Running(const std::string& args, int timeoutSeconds = 120) {
        const std::string cmd = "timeout " + std::to_string(timeoutSeconds) + " " + std::string(PLUMTANGLE_BINARY) +
                                " " + args + " 2>&1";
        pipe_ = popen(cmd.c_str(), "r");
    }
    ~Running() {
        if (pipe_) finish();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    Result finish() {
        Result r;
        if (!pipe_) return r;
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), pipe_)) > 0) r.output.append(buf.data(), n);
        const int st = pclose(pipe_);
        pipe_ = nullptr;
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
    }

private:
    FILE* pipe_ = nullptr;
};

inline Result run(const std::string& args) { return Running(args).finish(); }

// A long whole-game run (an autoplayed flow of several levels, slower under the sanitizers): its output,
// with the exit status in `status`.
inline std::string run(const std::string& args, int& status) {
    Result r = Running(args, 600).finish();
    status = r.status;
    return r.output;
}

// An empty folder of this test's own under the temporary folder.
inline std::filesystem::path scratch(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path d = fs::temp_directory_path() / ("plumtangle-run-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

}  // namespace game_process
