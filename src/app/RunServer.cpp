#include "app/RunServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>
#endif

namespace {

// Always gives at least one field, so fields[0] exists even for an empty line. "out.txt", tab,
// "--seed", tab, "5" gives three, and two tabs in a row give an empty one between them.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

void answer(std::FILE* out, const std::string& text) {
    std::fputs((text + "\n").c_str(), out);
    // Flushed for each answer, since a requester waiting on a pipe would otherwise not see it
    // while it sits in the buffer.
    std::fflush(out);
}

}  // namespace

int serveRuns(std::FILE* in, std::FILE* out, const char* program, const std::function<int(int, char**)>& run) {
#if defined(__EMSCRIPTEN__)
    (void)in, (void)program, (void)run;
    answer(out, "error: runs cannot be served here");
    return 1;
#else
    // Answers one line; false when the runs cannot go on.
    auto serveLine = [&](const std::string& line) {
        // An argument ends at its first NUL byte: the run would get other arguments than the line holds.
        if (line.find('\0') != std::string::npos) {
            answer(out, "error: a NUL byte in the line");
            return true;
        }
        std::vector<std::string> fields = splitTabs(line);
        if (fields[0].empty()) {
            answer(out, "error: no output file");
            return true;
        }
        // A regular file or a new one: non-blocking, so that a FIFO there cannot stop the server for good.
        struct stat st {};
        if (::stat(fields[0].c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            answer(out, "error: cannot write " + fields[0] + ": not a regular file");
            return true;
        }
        const int output = ::open(fields[0].c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
        if (output < 0) {
            answer(out, "error: cannot write " + fields[0] + ": " + std::strerror(errno));
            return true;
        }
        if (::fstat(output, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(output, 0) != 0) {
            ::close(output);
            answer(out, "error: cannot write " + fields[0] + ": not a regular file");
            return true;
        }
        [[maybe_unused]] const pid_t server = ::getpid();
        // Nothing may sit in a buffer the copy would write out a second time.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(output);
            answer(out, std::string("error: cannot start a run: ") + std::strerror(errno));
            return true;
        }
        if (pid == 0) {
#if defined(__linux__)
            // A run never outlives its server (one killed would leave it playing on, holding its data folder):
            // it is asked to end as a player quitting would, saves and outputs done.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != server) _exit(128 + SIGTERM);
#endif
            const int none = ::open("/dev/null", O_RDONLY);
            if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0) _exit(127);
            std::vector<std::string> args = std::move(fields);
            args[0] = program;
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // As a return from main would: buffers flushed, static objects destroyed.
            std::exit(run(int(args.size()), argv.data()));
        }
        ::close(output);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) {
                answer(out, std::string("error: lost the run: ") + std::strerror(errno));
                return false;
            }
        answer(out, std::to_string(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status)));
        return true;
    };
    std::string line;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (!serveLine(line)) return 1;
        line.clear();
    }
    if (!line.empty() && !serveLine(line)) return 1;
    return 0;
#endif
}
