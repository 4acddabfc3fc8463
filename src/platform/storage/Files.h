#pragma once
// Files of the persistent data folder: whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
public:
    // The steps of writeAtomic, in the order they run.
    enum class WriteStep { Open, Write, Fsync, Close, Rename, DirSync };
    static const char* stepName(WriteStep step);

    // Called before each step of writeAtomic; returning false makes that step fail as if the system had
    // refused it. Tests use it to interrupt a write at every step in turn.
    static inline std::function<bool(WriteStep)> faultHook;

    static const std::string& dataFolder() { return dataFolder_; }
    static void setDataFolder(std::string folder);

    static bool exists(const std::string& path);
    // A regular file, or a link to one; FIFOs, sockets, devices and folders are not.
    static bool isRegular(const std::string& path);
    static bool isLink(const std::string& path);
    // Removes the temporary files that writeAtomic(path) left behind when the process died mid-write
    // ("<path>.tmp-<pid>"); only safe while no other process can be writing them. Returns the names removed.
    static std::vector<std::string> removeStaleTemporaries(const std::string& path);
    // Creates the folder and any missing parents; an existing folder is fine.
    static bool createFolder(const std::string& path);
    // Removing a file that is not there counts as success.
    static bool deleteFile(const std::string& path);
    static bool rename(const std::string& from, const std::string& to);

    // The whole file, or nullopt with the reason in *error. Files above maxBytes are refused unread.
    static std::optional<std::vector<uint8_t>> readAll(const std::string& path, std::string* error = nullptr,
                                                      size_t maxBytes = 64u << 20);

    // Writes a temporary file beside `path`, flushes it to disk, renames it over `path` and flushes the
    // folder, so that a crash at any moment leaves either the old or the new content at `path`. On failure
    // the old file is untouched, the temporary file is gone and the reason is in *error.
    static bool writeAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                            std::string* error = nullptr);

private:
    static inline std::string dataFolder_ = ".";
};

}  // namespace engine
