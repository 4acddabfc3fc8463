// What every test process starts with: no display or sound card needed, and a data folder of its
// own, so a test that does not pick one never writes level files or preferences into the working
// directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>

#include "platform/storage/Files.h"

namespace {

class TestDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("plumtangle-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::Files::setDataFolder(dir_.string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

// Before main, so it is in place before any test touches SDL. The offscreen driver's EGL loader
// keeps allocations the leak checker reports; the tests draw with the software renderer anyway.
// Values the caller set win.
const bool headlessSdl = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 0);
    // The games a test starts keep their art in the test's own folder, never in the user's cache.
    const std::string cache = (std::filesystem::temp_directory_path() /
                               ("plumtangle-tests-" + std::to_string(::getpid())) / "cache").string();
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    return true;
}();

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TestDataFolder);

}  // namespace
