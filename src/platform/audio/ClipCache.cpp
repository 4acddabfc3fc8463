#include "platform/audio/ClipCache.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/audio/AudioDevice.h"
#include "platform/storage/Log.h"

namespace engine {

namespace {

PcmClip renderOrLog(const std::string& name, float pitch) {
    try {
        // Music is made as it plays: its rendered samples would be most of the process's memory.
        return Synth::load(name, pitch);
    } catch (const std::exception& e) {
        // Kept empty, so a missing recipe costs one log line rather than one per play.
        Log::warning(std::string("sound \"") + name + "\" unavailable: " + e.what());
        return {};
    }
}

std::string keyFor(const std::string& name, float pitch) {
    // pitches a thousandth apart share a clip
    const long milli = std::lround(double(pitch) * 1000.0);
    return milli == 1000 ? name : name + "@" + std::to_string(milli);
}

struct Store {
    std::mutex mutex;
    // std::map and shared futures: elements never move, so handed-out references stay good.
    std::map<std::string, std::shared_future<PcmClip>, std::less<>> clips;
    std::map<std::string, float, std::less<>> lengths;  // of clips not rendered
    std::atomic<bool> closing{false};
    std::future<void> worker;  // waited for when the process ends

    ~Store() {
        closing = true;
        if (worker.valid()) worker.wait();
    }
};

// Made on first use, after the synthesiser's own state (set up before main), so it goes first at exit and
// its destructor waits for a render still in flight while everything that render touches is still there.
Store& store() {
    static Store s;
    return s;
}

}  // namespace

const PcmClip& ClipCache::get(const std::string& name, float pitch) {
    Store& s = store();
    const std::string key = keyFor(name, pitch);
    std::shared_future<PcmClip> clip;
    std::promise<PcmClip> mine;
    bool render = false;
    {
        std::lock_guard guard(s.mutex);
        if (auto it = s.clips.find(key); it != s.clips.end()) {
            clip = it->second;
        } else {
            clip = mine.get_future().share();
            s.clips.emplace(key, clip);
            render = true;
        }
    }
    if (render) mine.set_value(renderOrLog(name, pitch));
    return clip.get();
}

bool ClipCache::rendering(const std::string& name, float pitch) {
    Store& s = store();
    std::lock_guard guard(s.mutex);
    auto it = s.clips.find(keyFor(name, pitch));
    return it != s.clips.end() && it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

float ClipCache::length(const std::string& name) {
    Store& s = store();
    {
        std::lock_guard guard(s.mutex);
        if (auto it = s.clips.find(name); it != s.clips.end()) {
            if (it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return it->second.get().length();
        } else if (auto l = s.lengths.find(name); l != s.lengths.end()) {
            return l->second;
        }
    }
    float seconds = 0;
    try {
        seconds = Synth::length(name);
    } catch (const std::exception& e) {
        Log::warning(std::string("sound \"") + name + "\" unavailable: " + e.what());
    }
    std::lock_guard guard(s.mutex);
    s.lengths.emplace(name, seconds);
    return seconds;
}

void ClipCache::prefetch(std::vector<std::string> names) {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads to render on: each clip is made when first played instead.
    return;
#endif
    if (AudioDevice* d = AudioDevice::current(); !d || !d->wantsSamples()) return;
    Store& s = store();
    auto promises = std::make_shared<std::vector<std::pair<std::string, std::promise<PcmClip>>>>();
    {
        std::lock_guard guard(s.mutex);
        for (std::string& n : names) {
            if (s.clips.count(n)) continue;
            std::promise<PcmClip> p;
            s.clips.emplace(n, p.get_future().share());
            promises->emplace_back(std::move(n), std::move(p));
        }
        if (promises->empty()) return;
        std::future<void> before = std::move(s.worker);
        s.worker = std::async(std::launch::async, [promises, before = std::move(before)]() mutable {
            if (before.valid()) before.wait();
            for (auto& [name, promise] : *promises)
                promise.set_value(store().closing ? PcmClip{} : renderOrLog(name, 1));
        });
    }
}

}  // namespace engine
