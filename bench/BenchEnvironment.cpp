// Benchmarks run headless and keep whatever they write in a folder of their own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storage/Files.h"

namespace {

std::filesystem::path folder;

const bool prepared = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 0);
    folder = std::filesystem::temp_directory_path() / ("plumtangle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::Files::setDataFolder(folder.string());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return true;
}();

}  // namespace
