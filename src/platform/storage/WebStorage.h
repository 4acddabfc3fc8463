#pragma once
// The browser build's persistent data folder: the page mounts it from IndexedDB before the game starts,
// and every save copies the changed folder back. Copies run one at a time; a save made while one runs
// is taken by a further copy right after it. A copy that the browser refuses (storage full, private
// mode) counts as a failed save: it is logged, `onFailure` tells the player, and the next save tries again.
#include <functional>
#include <string>

namespace engine {

class WebStorage {
public:
    // A file of the data folder changed: copy the folder back to the browser's storage soon.
    static void persist();
    // The page's answer to the last copy: empty when it was stored.
    static void synced(const std::string& error);
    static const std::string& lastError() { return lastError_; }
    static inline std::function<void(const std::string&)> onFailure;

private:
    static inline std::string lastError_;
};

}  // namespace engine
