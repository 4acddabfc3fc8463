#pragma once
// One process at a time on a data folder: an advisory lock on a lock file inside it, held until the process
// ends (the system drops it when the process dies, however it dies). Two copies of the game on one folder
// would each save their own level list over the other's.
#include <string>

namespace engine {

class FolderLock {
public:
    static constexpr const char* kFileName = "plumtangle.lock";

    // Takes the lock on `folder`; "" when held, else why not (another copy holds it, or the lock file cannot
    // be made). Taking it again in the same process is a no-op.
    static std::string acquire(const std::string& folder);
    static bool held() { return fd_ >= 0; }
    // For tests that open several folders in one process.
    static void release();

private:
    static inline int fd_ = -1;
    static inline std::string folder_;
};

}  // namespace engine
