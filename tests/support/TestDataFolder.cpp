// Every test run gets a data folder of its own, so a test that does not pick one never writes
// level files or preferences into the working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"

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

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TestDataFolder);

}  // namespace
