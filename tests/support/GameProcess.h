#pragma once
// The game binary started as a user starts it, for tests of the command line and of whole runs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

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
    // `shell` comes first on the shell's command line: "ulimit -f 16;", "cd DIR &&", "env -u HOME".
    explicit Running(const std::string& args, int timeoutSeconds = 120, const std::string& shell = "") {
        const std::string cmd = shell + " timeout " + std::to_string(timeoutSeconds) + " " +
                                std::string(PLUMTANGLE_BINARY) + " " + args + " 2>&1";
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
// A run that must not hang, started from the shell with `shell` before the game (see Running).
inline Result runWithin(int timeoutSeconds, const std::string& args, const std::string& shell = "") {
    return Running(args, timeoutSeconds, shell).finish();
}

// A long whole-game run (an autoplayed flow of several levels, slower under the sanitizers): its output,
// with the exit status in `status`.
inline std::string run(const std::string& args, int& status) {
    Result r = Running(args, 600).finish();
    status = r.status;
    return r.output;
}

// The game started directly (no shell between), for tests that signal it or feed its standard input: its
// standard output and error go to `output`. A run still alive when the object goes is killed.
class Spawned {
public:
    Spawned(const std::vector<std::string>& args, const std::filesystem::path& output, bool withInput = false) {
        int in[2] = {-1, -1};
        if (withInput && ::pipe(in) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (withInput) ::dup2(in[0], 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv{const_cast<char*>(PLUMTANGLE_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(PLUMTANGLE_BINARY, argv.data());
            ::_exit(127);
        }
        if (withInput) {
            ::close(in[0]);
            input_ = in[1];
        }
    }
    ~Spawned() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it ended by exiting (rather than being killed by a signal), once wait() has seen it end.
    bool exited() const { return exited_; }
    bool write(const std::string& text) { return input_ >= 0 && ::write(input_, text.data(), text.size()) == ssize_t(text.size()); }
    // The exit status (128 plus the signal for a run a signal ended), or -1 while it still runs after `seconds`.
    int wait(double seconds) {
        for (double waited = 0;; waited += 0.02) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                done_ = true;
                exited_ = WIFEXITED(st);
                return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : WEXITSTATUS(st);
            }
            if (waited >= seconds) return -1;
            ::usleep(20000);
        }
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool done_ = false;
    bool exited_ = false;
};

// Waits up to `seconds` for `ready` to hold; whether it did.
template <class Ready>
bool waitFor(double seconds, Ready ready) {
    for (double waited = 0; waited < seconds; waited += 0.02) {
        if (ready()) return true;
        ::usleep(20000);
    }
    return ready();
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
