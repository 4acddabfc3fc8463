/*
 * Builds the state and cache folder paths from an XDG base folder and a home folder; the overloads
 * without arguments pass in the environment's values. It only joins text and neither creates a
 * folder nor checks that one exists.
 */
#include "app/UserFolders.h"

#include <cstdlib>

namespace UserFolders {

std::string stateFolder(const char* xdgStateHome, const char* home) {
    // Relative values are to be ignored, as for every XDG base folder.
    if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/plumtangle";
    // An empty HOME counts as unset; otherwise the result would be /.local/state/plumtangle, at
    // the root of the file system.
    if (home && home[0] != '\0') return std::string(home) + "/.local/state/plumtangle";
    return {};
}

std::string stateFolder() { return stateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

std::string cacheFolder(const char* xdgCacheHome, const char* home) {
    if (xdgCacheHome && xdgCacheHome[0] == '/') return std::string(xdgCacheHome) + "/plumtangle";
    if (home && home[0] != '\0') return std::string(home) + "/.cache/plumtangle";
    return {};
}

std::string cacheFolder() { return cacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")); }

}  // namespace UserFolders
