#include "platform/ClipCache.h"

#include <map>
#include <stdexcept>

#include "platform/log.h"

namespace engine {

const PcmClip& ClipCache::get(const std::string& name) {
    // std::map: elements never move, so handed-out references stay good.
    static std::map<std::string, PcmClip, std::less<>> clips;
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    PcmClip clip;
    try {
        clip = Synth::render(name);
    } catch (const std::exception& e) {
        // Kept empty, so a missing recipe costs one log line rather than one per play.
        Log::warning(std::string("sound \"") + name + "\" unavailable: " + e.what());
    }
    return clips.emplace(name, std::move(clip)).first->second;
}

}  // namespace engine
