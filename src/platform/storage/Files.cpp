/*
 * Reads whole files within a size limit and replaces them so that a crash leaves either the old or
 * the new content, along with small helpers for paths, links and folders. writeAtomic() does its
 * work on a temporary file named after the target and the process id, and asks faultHook before
 * each step, so a test can make any one of them fail. removeStaleTemporaries() recognises the same
 * naming pattern and clears what a dead process left. In the browser build, a finished write or
 * rename also calls WebStorage::persist(). Failures come back as return values, and the reader and
 * the writer add a reason if the caller gave a string for it.
 */
#include "platform/storage/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "platform/storage/WebStorage.h"
#endif

namespace engine {

namespace {

// With no hook set, every step may go ahead.
bool allowed(Files::WriteStep step) { return !Files::faultHook || Files::faultHook(step); }

// "saves/level.dat" gives "saves", "level.dat" gives ".", and "/level.dat" gives "/", which would
// otherwise come out as an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Reads errno for a real failure, so it must run before any other system call can change it.
std::string failure(Files::WriteStep step, const std::string& path, bool injected) {
    std::string text = std::string(Files::stepName(step)) + " failed for " + path + ": ";
    return text + (injected ? "injected fault" : std::strerror(errno));
}

}  // namespace

const char* Files::stepName(WriteStep step) {
    switch (step) {
        case WriteStep::Open: return "open";
        case WriteStep::Write: return "write";
        case WriteStep::Fsync: return "fsync";
        case WriteStep::Close: return "close";
        case WriteStep::Rename: return "rename";
        case WriteStep::DirSync: return "dirsync";
    }
    return "?";
}

void Files::setDataFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    dataFolder_ = std::move(folder);
}

bool Files::exists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as not existing.
    return ::stat(path.c_str(), &st) == 0;
}

bool Files::isRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::isLink(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so this is true for a dangling link too.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> Files::removeStaleTemporaries(const std::string& path) {
    std::vector<std::string> removed;
    const std::string folder = folderOf(path);
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string prefix = path.substr(path.find_last_of('/') + 1) + ".tmp-";
    std::error_code ec;
    // A folder that cannot be opened yields no entries, and the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        // What follows the prefix must be digits only, as a process id is: for level.dat,
        // "level.dat.tmp-4711" goes, while "level.dat.tmp-" and "level.dat.tmp-47b" stay.
        if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
        std::error_code bad;
        if (!entry.is_regular_file(bad)) continue;
        if (::unlink(entry.path().c_str()) == 0) removed.push_back(entry.path().string());
    }
    return removed;
}

bool Files::createFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The second test catches a path that exists but is something other than a folder.
    return !ec && std::filesystem::is_directory(path, ec);
}

bool Files::deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool Files::rename(const std::string& from, const std::string& to) {
    // Replaces a file already at `to`. Unlike writeAtomic(), it flushes neither the file nor its
    // folder.
    const bool done = ::rename(from.c_str(), to.c_str()) == 0;
#ifdef __EMSCRIPTEN__
    if (done) WebStorage::persist();
#endif
    return done;
}

std::optional<std::vector<uint8_t>> Files::readAll(const std::string& path, std::string* error, size_t maxBytes) {
    // Non-blocking, so that a FIFO or a device put where a file should be is refused at once instead of
    // waiting forever for a writer; a regular file reads the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Type and size are asked of the open descriptor, not the path, so they describe the very file
    // that is read even if the name is given to another one meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, path + " is not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        setError(error, path + " is too large (" + std::to_string(st.st_size) + " bytes)");
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The size has passed the limit by now, so this cannot reserve more than maxBytes.
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setError(error, "cannot read " + path + ": " + std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow after its size was taken, and the loop reads to the end of the file,
        // not to that size; this check keeps the limit true for what is returned.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            setError(error, path + " grew beyond " + std::to_string(maxBytes) + " bytes while reading");
            ::close(fd);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    // An empty file gives an empty vector, which is distinct from nullopt.
    return bytes;
}

bool Files::writeAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    const std::string folder = folderOf(path);
    // The pid keeps two processes sharing a data folder from writing into each other's temporary file.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());

    // The name is this process's own (and the folder locked to it), so whatever sits there is left over and
    // goes; the file is then made new, so that a link or a FIFO planted at the name is never followed or opened.
    bool injected = !allowed(WriteStep::Open);
    if (!injected) ::unlink(temp.c_str());
    int fd = injected ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, failure(WriteStep::Open, temp, injected));
        return false;
    }
    // Shared way out once the temporary file exists. The message is built first because close and
    // unlink may change errno, and the false it returns is passed straight on by the callers.
    auto abandon = [&](WriteStep step, bool wasInjected) {
        setError(error, failure(step, temp, wasInjected));
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };

    if (!allowed(WriteStep::Write)) return abandon(WriteStep::Write, true);
    size_t done = 0;
    // write may take only part of the data: if 60,000 of 100,000 bytes go out, the next call
    // starts at offset 60,000 with 40,000 left. A result of 0 counts as failure, since retrying it
    // could loop forever.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon(WriteStep::Write, false);
        done += static_cast<size_t>(n);
    }
    if (!allowed(WriteStep::Fsync)) return abandon(WriteStep::Fsync, true);
    // The data must reach the disk before the rename does; otherwise a power cut could leave the
    // new name on a file with missing content.
    if (::fsync(fd) != 0) return abandon(WriteStep::Fsync, false);
    if (!allowed(WriteStep::Close)) return abandon(WriteStep::Close, true);
    int closed = ::close(fd);
    // Cleared before the result is looked at, so that abandon() does not close the descriptor a
    // second time; its number may already belong to another file.
    fd = -1;
    if (closed != 0) return abandon(WriteStep::Close, false);
    if (!allowed(WriteStep::Rename)) return abandon(WriteStep::Rename, true);
    // The temporary file lies in the target's own folder, so the rename normally stays within one
    // file system, which it needs to work. The target becomes a new file: the old one's
    // permissions are not carried over, and a link at `path` is itself replaced.
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(WriteStep::Rename, false);

    // After the rename the new content is in place; a failed folder flush only means the rename might not
    // survive a power cut, which the caller should still hear about.
    injected = !allowed(WriteStep::DirSync);
    int dfd = injected ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = dfd >= 0 && ::fsync(dfd) == 0;
    if (dfd >= 0) ::close(dfd);
    if (!synced) {
        setError(error, failure(WriteStep::DirSync, folder, injected));
        return false;
    }
#ifdef __EMSCRIPTEN__
    WebStorage::persist();
#endif
    return true;
}

}  // namespace engine
