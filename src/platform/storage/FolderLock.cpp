/*
 * Claims a data folder through an exclusive flock on a file inside it. The lock lives with the
 * open descriptor, so acquire keeps that in static state and release closes it; the number written
 * in the file only serves the message shown to a second copy.
 */
#include "platform/storage/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::string FolderLock::acquire(const std::string& folder) {
    if (fd_ >= 0 && folder_ == folder) return {};
    // Another folder's lock is given up first, so a failure below leaves none held.
    release();
    const std::string path = folder + "/" + kFileName;
    // Non-blocking and no links followed: whatever sits at that name must not stall or redirect the start.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return "Cannot create the lock file " + path + ": " + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "The lock file " + path + " is not a regular file";
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return "Cannot lock " + path + ": " + std::strerror(err);
        }
        // Read the holder's process number for the message; the file stays as it is.
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        // "1234\n" gives "1234"; an empty or unreadable file gives no number.
        std::string holder(buf, n > 0 ? size_t(n) : 0);
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        return "The data folder " + folder + " is in use by another copy of the game" +
               (holder.empty() ? std::string() : " (process " + holder + ")");
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or "123\n" over "45678\n" would leave "123\n8\n".
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    folder_ = folder;
    return {};
}

void FolderLock::release() {
    // The lock file itself stays in the folder.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    folder_.clear();
}

}  // namespace engine
