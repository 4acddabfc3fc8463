#include "platform/storage/AssetFolder.h"

#include <SDL.h>

#include "platform/storage/Log.h"

namespace engine {

std::filesystem::path AssetFolder::installed(const std::filesystem::path& exeFolder) {
#ifdef PLUMTANGLE_INSTALLED_ASSETS
    return (exeFolder / PLUMTANGLE_INSTALLED_ASSETS).lexically_normal();
#else
    return {};
#endif
}

std::filesystem::path AssetFolder::path() {
    static const std::filesystem::path found = [] {
        const std::filesystem::path dir = locate();
        Log::line("assets: " + dir.string());
        return dir;
    }();
    return found;
}

std::filesystem::path AssetFolder::locate() {
    // The installed place first: an installed game must not pick up the tree it was built from.
    if (char* base = SDL_GetBasePath()) {
        const std::filesystem::path exe(base);
        SDL_free(base);
        std::error_code ec;
        if (auto dir = installed(exe); !dir.empty() && std::filesystem::is_directory(dir, ec)) return dir;
    }
    return std::filesystem::path(PLUMTANGLE_SOURCE_ASSETS);
}

}  // namespace engine
