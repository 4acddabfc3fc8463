#pragma once
// Where the game's art and sound recipes are: beside an installed executable (<prefix>/bin/../share/
// plumtangle) or, for a game run from its build folder, the source tree's assets/.
#include <filesystem>

namespace engine {

class AssetFolder {
public:
    static std::filesystem::path path();  // looked up once
    // The folder an installed executable at `exeFolder` reads; empty in a build that is never installed.
    static std::filesystem::path installed(const std::filesystem::path& exeFolder);

private:
    static std::filesystem::path locate();
};

}  // namespace engine
