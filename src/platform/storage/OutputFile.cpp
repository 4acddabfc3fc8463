#include "platform/storage/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string reason() { return std::strerror(errno); }

}  // namespace

OutputFile::~OutputFile() { abandon(); }

void OutputFile::fail(const std::string& what) {
    if (error_.empty()) error_ = what;
}

void OutputFile::closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool OutputFile::open(const std::string& path) {
    abandon();
    error_.clear();
    buffer_.clear();
    path_ = path;
    if (path.empty()) {
        fail("no file name");
        return false;
    }
    // A link is followed to the file it names, which is then replaced as a file of that name would be
    // (the link stays). A link into /proc (/dev/stdout, /dev/fd/N) names a file already open: it is
    // written in place, after what is there, never replaced.
    std::string target = path;
    bool inPlace = false;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) break;  // a new file
            fail("cannot write " + path + ": " + reason());
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            fail(path + " is a folder");
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            inPlace = !S_ISREG(st.st_mode);  // a terminal, a device, a pipe: nothing to rename over
            break;
        }
        char to[4096];
        const ssize_t n = ::readlink(target.c_str(), to, sizeof to - 1);
        if (n < 0 || hop >= 40) {
            fail("cannot write " + path + ": " + (n < 0 ? reason() : std::string("too many links")));
            return false;
        }
        std::string next(to, size_t(n));
        if (next.empty() || next[0] != '/') next = folderOf(target) + "/" + next;
        if (next.rfind("/proc/", 0) == 0) {
            inPlace = true;
            break;
        }
        target = next;
    }
    if (inPlace) {
        // A pipe opened without a reader would wait for one forever; non-blocking, it says so at once.
        fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            fail("cannot open " + path + ": " + (errno == ENXIO ? std::string("nobody reads it") : reason()));
            return false;
        }
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }
    target_ = target;
    // A fresh name that nobody can have planted: O_EXCL refuses an existing file or link.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        temp_ = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) break;
    }
    fail("cannot write " + path + ": " + reason());
    temp_.clear();
    return false;
}

bool OutputFile::flushBuffer() {
    size_t done = 0;
    while (done < buffer_.size() && !failed()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write " + path_ + ": " + (n == 0 ? std::string("nothing written") : reason()));
        else done += size_t(n);
    }
    buffer_.clear();
    return !failed();
}

bool OutputFile::write(std::string_view bytes) {
    if (fd_ < 0) fail("cannot write " + path_ + ": not open");
    if (failed()) return false;
    buffer_.append(bytes);
    return buffer_.size() < kBufferBytes || flushBuffer();
}

bool OutputFile::commit() {
    if (fd_ < 0 && !failed()) fail("cannot write " + path_ + ": not open");
    if (fd_ >= 0 && flushBuffer()) {
        // A full disk shows on some file systems only when the data goes out; pipes and terminals
        // cannot be synced and say so with EINVAL, which is no failure.
        if (::fsync(fd_) != 0 && !(temp_.empty() && (errno == EINVAL || errno == EROFS)))
            fail("cannot write " + path_ + ": " + reason());
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0 && errno != EINTR) fail("cannot write " + path_ + ": " + reason());
    }
    if (failed()) {
        abandon();
        return false;
    }
    if (!temp_.empty()) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            fail("cannot write " + path_ + ": " + reason());
            abandon();
            return false;
        }
        temp_.clear();
        // The content is complete under its name; a folder that cannot be synced only risks the
        // rename on a power cut.
        const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

void OutputFile::abandon() {
    closeFd();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    buffer_.clear();
}

bool OutputFile::writeWhole(const std::string& path, std::string_view bytes, std::string* error) {
    OutputFile f;
    const bool ok = f.open(path) && f.write(bytes) && f.commit();
    if (!ok && error) *error = f.error();
    return ok;
}

}  // namespace engine
