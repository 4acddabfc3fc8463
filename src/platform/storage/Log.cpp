#include "platform/storage/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Lines from before the file opens; bounded, so a run that never opens one does not grow without end.
constexpr size_t kMaxEarlyLines = 1000;

struct State {
    std::mutex mutex;
    FILE* file = nullptr;
    std::filesystem::path path;
    size_t written = 0, maxBytes = 0;
    bool full = false;
    bool echo = false;
    Log::Capture* capture = nullptr;
    std::deque<std::pair<Log::Level, std::string>> early;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

State& state() {
    static State s;
    return s;
}

const char* tag(Log::Level level) {
    switch (level) {
        case Log::Level::Warning: return "warning: ";
        case Log::Level::Error: return "error: ";
        case Log::Level::Debug: break;
    }
    return "";
}

// One huge line (a dump of some buffer) must not use up the room of every line after it.
std::string cutToLine(std::string_view text) {
    if (text.size() <= Log::kMaxLineBytes) return std::string(text);
    return std::string(text.substr(0, Log::kMaxLineBytes)) + " [" + std::to_string(text.size() - Log::kMaxLineBytes) +
           " more bytes left out]";
}

void toFile(State& s, Log::Level level, std::string_view text) {
    if (s.full) return;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
    const std::string cut = cutToLine(text);
    text = cut;
    if (s.written + text.size() + 32 > s.maxBytes) {
        s.full = true;
        std::fprintf(s.file, "%9.3f the log file is full; later lines of this run are left out\n", t);
    } else {
        const int n = std::fprintf(s.file, "%9.3f %s%.*s\n", t, tag(level), static_cast<int>(text.size()), text.data());
        if (n > 0) s.written += static_cast<size_t>(n);
    }
    // Line by line, so the file holds everything up to a crash.
    std::fflush(s.file);
}

void toTerminal(Log::Level level, std::string_view text) {
#ifdef __EMSCRIPTEN__
    // The page shows standard error as the console's warnings: only warnings and errors belong there.
    FILE* out = level == Log::Level::Debug ? stdout : stderr;
#else
    (void)level;
    FILE* out = stderr;
#endif
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

}  // namespace

void Log::write(Level level, std::string_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.capture) {
        s.capture->lines_.emplace_back(text);
        s.capture->levels_.push_back(level);
        return;
    }
    if (level != Level::Debug || s.echo) toTerminal(level, text);
    if (s.file) {
        toFile(s, level, text);
    } else {
        if (s.early.size() == kMaxEarlyLines) s.early.pop_front();
        s.early.emplace_back(level, cutToLine(text));
    }
}

bool Log::openFile(const std::filesystem::path& folder, std::string* why, size_t maxBytes) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
    const auto path = folder / kFileName;
    const auto previous = folder / kPreviousFileName;
    // Whatever sits at the name (a file, a link, a FIFO) moves aside as the previous run's log; the new log is
    // always a file of our own, so no link is followed and nobody else's file is truncated. When the old one
    // cannot move, it stays as it is and this run has no log file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && ::rename(path.c_str(), previous.c_str()) != 0) {
        if (why) *why = "cannot keep the previous log " + path.string() + " as " + previous.string() + ": " +
                        std::strerror(errno);
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0644);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        if (why) *why = path.string() + " is not a regular file";
        return false;
    }
    s.file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!s.file) {
        if (why) *why = "cannot write " + path.string() + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    s.path = path;
    s.written = 0;
    s.maxBytes = maxBytes;
    s.full = false;
    // The date once, so a log sent along with a report says when it was written.
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* tm = std::localtime(&now)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %z", tm);
    std::fprintf(s.file, "log started %s\n", date);
    for (const auto& [level, text] : s.early) toFile(s, level, text);
    s.early.clear();
    return true;
}

void Log::closeFile() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
}

std::filesystem::path Log::filePath() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void Log::setEcho(bool on) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

Log::Capture::Capture() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    previous_ = s.capture;
    s.capture = this;
}

Log::Capture::~Capture() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.capture = previous_;
}

bool Log::Capture::contains(std::string_view text) const { return count(text) > 0; }

size_t Log::Capture::count(std::string_view text) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

size_t Log::Capture::count(Level level) const {
    size_t n = 0;
    for (Level l : levels_)
        if (l == level) ++n;
    return n;
}

}  // namespace engine
