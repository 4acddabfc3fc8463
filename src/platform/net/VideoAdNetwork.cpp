#include "platform/net/VideoAdNetwork.h"

#include <algorithm>

#include "platform/device/Input.h"
#include "platform/core/Engine.h"

namespace engine {

double VideoAdNetwork::now() const { return engine_->clock().unscaledTime; }

VideoAdNetwork& VideoAdNetwork::of(Engine& e) {
    if (auto* n = e.system<VideoAdNetwork>()) return *n;
    return e.addSystem<VideoAdNetwork>(e);
}

void VideoAdNetwork::initialize(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    if (initialized_) return;
    initialized_ = true;
    startLoad(kDefaultPlacement);
    startLoad(kRewardedPlacement);
}

void VideoAdNetwork::scriptFill(const std::string& placement, bool fills) { script_[placement].push_back(fills); }

void VideoAdNetwork::startLoad(const std::string& placement) {
    Slot& s = slots_[placement];
    auto& script = script_[placement];
    if (!script.empty()) {
        s.willFill = script.front();
        script.pop_front();
    } else {
        s.willFill = fillRate >= 1 || std::uniform_real_distribution<float>(0, 1)(rng_) < fillRate;
    }
    s.loading = true;
    s.ready = false;
    s.readyAt = now() + loadLatency;
    wakeAtUnscaled(s.readyAt);
}

bool VideoAdNetwork::isReady(const std::string& placement) const {
    auto it = slots_.find(placement.empty() ? std::string(kDefaultPlacement) : placement);
    return initialized_ && it != slots_.end() && it->second.ready;
}

void VideoAdNetwork::show(const std::string& placement, ResultCallback onResult) {
    if (!showing_.empty() || !pending_.empty() || !isReady(placement)) {
        queued_.push_back([cb = std::move(onResult)] {
            if (cb) cb(ShowResult::Failed);
        });
        wakeNextFrame();
        return;
    }
    if (windowHidden()) {
        pending_ = placement;
        pendingCallback_ = std::move(onResult);
        return;
    }
    startShowing(placement, std::move(onResult));
}

void VideoAdNetwork::startShowing(const std::string& placement, ResultCallback onResult) {
    showing_ = placement;
    shownAt_ = seenNow();
    callback_ = std::move(onResult);
    wakeNextFrame();  // the advert's screen comes up in the next frame (or it fails there, when scripted to)
}

bool VideoAdNetwork::windowHidden() const { return engine_->input().windowHidden(); }

float VideoAdNetwork::secondsLeft() const {
    if (showing_.empty()) return 0;
    return std::max(0.f, float(shownAt_ + videoSeconds - seenNow()));
}

void VideoAdNetwork::finish(ShowResult r) {
    const std::string placement = showing_;
    showing_.clear();
    slots_[placement].ready = false;
    queued_.push_back([cb = std::move(callback_), r] {
        if (cb) cb(r);
    });
    wakeNextFrame();
    callback_ = nullptr;
    // The network fetches the next video of the placement on its own.
    startLoad(placement);
}

void VideoAdNetwork::closeOnScreen() {
    if (showing_.empty()) return;
    finish(secondsLeft() > 0 ? ShowResult::Skipped : ShowResult::Finished);
}

void VideoAdNetwork::poll() {
    // The back key is the desktop's way out of a full-screen advert: its close button, and nothing
    // beneath the advert hears the key.
    if (!showing_.empty() && engine_->input().backPressed()) {
        engine_->input().consumeBack();
        closeOnScreen();
    }
    const double t = now();
    seen_.update(t, windowHidden());
    if (!pending_.empty() && !windowHidden()) {
        std::string placement = std::move(pending_);
        pending_.clear();
        startShowing(placement, std::move(pendingCallback_));
        pendingCallback_ = nullptr;
    }
    for (auto& [placement, s] : slots_) {
        // Asked again at each poll: the network's one timer serves every load under way.
        if (s.loading && t + 1e-9 < s.readyAt) wakeAtUnscaled(s.readyAt);
        if (!s.loading || t + 1e-9 < s.readyAt) continue;
        s.loading = false;
        if (s.willFill) s.ready = true;
        else startLoad(placement);  // no fill: keep trying, the way the network's SDK retries
    }
    if (!showing_.empty() && failNextShow_) {
        failNextShow_ = false;
        finish(ShowResult::Failed);
    }
    auto due = std::move(queued_);
    queued_.clear();
    for (auto& f : due) f();
}

}  // namespace engine
