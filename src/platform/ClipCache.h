#pragma once
#include <string>

#include "platform/Synth.h"

namespace engine {

// Each synthesised recipe rendered once per process, music included; clips stay put, so the
// references are good for the whole run.
class ClipCache {
public:
    static const PcmClip& get(const std::string& name);
    static float length(const std::string& name) { return get(name).length(); }
};

}  // namespace engine
