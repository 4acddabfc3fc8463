#pragma once
#include <string>
#include <vector>

#include "platform/audio/Synth.h"

namespace engine {

// Each synthesised recipe rendered once per process and pitch, music included; clips stay put, so the
// references are good for the whole run. Long clips (the music) can be rendered ahead on a worker thread;
// the process does not wait at exit for more than the clip that worker is on.
class ClipCache {
public:
    // Waits for a render started by prefetch(); renders on the caller's thread otherwise.
    static const PcmClip& get(const std::string& name, float pitch = 1);
    // Seconds, as get(name) would give, but worked out from the recipe when the clip is not rendered yet:
    // a run that plays nothing aloud never renders its music. 0 for an unknown recipe.
    static float length(const std::string& name);
    // Whether prefetch() is still rendering this clip: get() would wait for it.
    static bool rendering(const std::string& name, float pitch = 1);
    // Starts rendering the clips in the background, one after the other; names already cached are skipped.
    // Only when the current audio device will play samples.
    static void prefetch(std::vector<std::string> names);
};

}  // namespace engine
