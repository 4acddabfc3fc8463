#pragma once
// Where the game keeps its files when the command line names no folder: the player's data (progress,
// preferences) under the XDG data folder, the log under the XDG state folder, art kept between runs
// under the XDG cache folder, as a desktop expects.
#include <string>

namespace UserFolders {

// $XDG_STATE_HOME/plumtangle, or ~/.local/state/plumtangle when that is unset or not an absolute path;
// empty when neither is known (no HOME either).
std::string stateFolder(const char* xdgStateHome, const char* home);
std::string stateFolder();  // from the environment

// $XDG_CACHE_HOME/plumtangle, or ~/.cache/plumtangle, under the same rules.
std::string cacheFolder(const char* xdgCacheHome, const char* home);
std::string cacheFolder();  // from the environment

// How --help and the man page name the folders.
inline constexpr const char* kDataFolderText = "$XDG_DATA_HOME/Plumtangle/plumtangle (~/.local/share/Plumtangle/plumtangle)";
inline constexpr const char* kLogFolderText = "$XDG_STATE_HOME/plumtangle (~/.local/state/plumtangle)";
inline constexpr const char* kCacheFolderText = "$XDG_CACHE_HOME/plumtangle (~/.cache/plumtangle)";

}  // namespace UserFolders
