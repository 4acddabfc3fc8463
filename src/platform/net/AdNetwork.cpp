/*
 * Plays out the life of adverts on the engine's unscaled clock, with no real network behind it.
 * Calls on an advert change its state or leave a note for later, and the polling step moves that
 * state on: it finishes loads, pays rewards and starts shows that waited for a hidden window.
 * Handlers are queued and run at the end of a poll, so a caller never hears an event from inside
 * its own call. Each change that needs a poll also asks the engine for a wake, without which an
 * idle game might not notice it.
 */
#include "platform/net/AdNetwork.h"

#include <algorithm>

#include "platform/device/Input.h"
#include "platform/core/Engine.h"

namespace engine {

void AdUnit::load(const AdRequest& request, const std::string& unitId) {
    if (state_ == State::Destroyed) return;
    // An empty id keeps the present one. A new id is taken even when startLoad then leaves a
    // pending or loaded advert as it is.
    if (!unitId.empty()) unitId_ = unitId;
    net_->startLoad(*this, request);
}

void AdUnit::show() {
    if (state_ == State::Destroyed) return;
    if (format_ == Format::Banner) {
        visible_ = true;
        net_->wakeNextFrame();  // the banner is drawn from the next frame's step
        return;
    }
    if (state_ == State::Loaded) net_->startShow(*this);
}

void AdUnit::hide() {
    visible_ = false;
    net_->wakeNextFrame();
}

void AdUnit::destroy() {
    // Only marks the unit; poll drops it from units_ later, so destroying from a handler disturbs
    // no loop. An advert on screen leaves it without a closed event.
    state_ = State::Destroyed;
    visible_ = false;
    net_->wakeNextFrame();
}

double AdNetwork::now() const { return engine_->clock().unscaledTime; }

AdNetwork& AdNetwork::of(Engine& e) {
    if (auto* n = e.system<AdNetwork>()) return *n;
    return e.addSystem<AdNetwork>(e);
}

void AdNetwork::initialize(const std::string& appId) {
    appId_ = appId;
    initialized_ = true;
}

std::shared_ptr<AdUnit> AdNetwork::make(AdUnit::Format f, const std::string& unitId) {
    std::shared_ptr<AdUnit> u(new AdUnit(*this, f, unitId));
    units_.push_back(u);
    return u;
}

std::shared_ptr<AdUnit> AdNetwork::createBanner(const std::string& unitId) { return make(AdUnit::Format::Banner, unitId); }

std::shared_ptr<AdUnit> AdNetwork::createInterstitial(const std::string& unitId) {
    return make(AdUnit::Format::Interstitial, unitId);
}

std::shared_ptr<AdUnit> AdNetwork::rewardBasedVideo() {
    if (!shared_) shared_ = make(AdUnit::Format::RewardedVideo, {});
    return shared_;
}

void AdNetwork::scriptFill(AdUnit::Format f, bool fills) { script_[int(f)].push_back(fills); }

void AdNetwork::startLoad(AdUnit& u, const AdRequest& r) {
    // Recorded before the state check, so loads that change nothing are listed too.
    loads_.push_back({u.format(), u.unitId(), r});
    // A load while one is pending or an advert is loaded keeps what is there, like the phone's SDK.
    if (u.state_ == AdUnit::State::Loading || u.state_ == AdUnit::State::Loaded || u.state_ == AdUnit::State::Showing)
        return;
    auto& script = script_[int(u.format())];
    if (!script.empty()) {
        u.willFill_ = script.front();
        script.pop_front();
    } else {
        // At a rate of 1 or more no random number is drawn. The outcome is fixed here, so changing
        // fillRate later does not affect a load under way.
        u.willFill_ = fillRate >= 1 || std::uniform_real_distribution<float>(0, 1)(rng_) < fillRate;
    }
    u.state_ = AdUnit::State::Loading;
    // A load asked for at 10.0 with a latency of 1 is ready at 11.0.
    u.readyAt_ = now() + loadLatency;
    wakeAtUnscaled(u.readyAt_);
}

bool AdNetwork::windowHidden() const { return engine_->input().windowHidden(); }

void AdNetwork::startShow(AdUnit& u) {
    if (onScreen() || showPending()) return;  // one full-screen advert at a time
    // Handlers and pendingShow_ hold the unit weakly, so neither keeps a dropped advert alive.
    std::weak_ptr<AdUnit> w;
    for (auto& p : units_)
        if (p.get() == &u) w = p;
    if (windowHidden()) {
        // The unit stays Loaded while it waits; poll calls startShow again once the window is
        // seen.
        pendingShow_ = w;
        return;
    }
    u.state_ = AdUnit::State::Showing;
    // Taken from the seen clock, so compare it only with seenNow(), not with now().
    u.shownAt_ = seenNow();
    u.rewardPaid_ = false;
    post([w] {
        if (auto s = w.lock(); s && s->events.opening) s->events.opening();
    });
    if (u.format() == AdUnit::Format::RewardedVideo) {
        post([w] {
            if (auto s = w.lock(); s && s->events.started) s->events.started();
        });
        wakeAfterUnscaled(videoSeconds);
    }
}

AdUnit* AdNetwork::onScreen() const {
    for (auto& u : units_)
        if (u->state_ == AdUnit::State::Showing) return u.get();
    return nullptr;
}

AdUnit* AdNetwork::visibleBanner() const {
    for (auto& u : units_)
        if (u->format() == AdUnit::Format::Banner && u->visible_ && u->state_ == AdUnit::State::Loaded) return u.get();
    return nullptr;
}

float AdNetwork::secondsLeft() const {
    AdUnit* u = onScreen();
    if (!u || u->format() != AdUnit::Format::RewardedVideo || u->rewardPaid_) return 0;
    // Shown at 20 on the seen clock with 5 seconds to run, a video has 1.5 left at 23.5.
    return std::max(0.f, float(u->shownAt_ + videoSeconds - seenNow()));
}

void AdNetwork::closeOnScreen() {
    AdUnit* u = onScreen();
    if (!u) return;
    // A closed advert is used up: it has to be loaded again.
    u->state_ = AdUnit::State::Idle;
    // The search recovers the shared pointer, which the queued handler needs for its weak one.
    for (auto& p : units_)
        if (p.get() == u)
            post([w = std::weak_ptr<AdUnit>(p)] {
                if (auto s = w.lock(); s && s->events.closed) s->events.closed();
            });
}

void AdNetwork::poll() {
    // The back key is the desktop's way out of a full-screen advert: its close button, and nothing
    // beneath the advert hears the key.
    if (onScreen() && engine_->input().backPressed()) {
        engine_->input().consumeBack();
        closeOnScreen();
    }
    const double t = now();
    // Must come before any seenNow() below, so that a hidden span ending at this poll is counted
    // out first.
    seen_.update(t, windowHidden());
    if (showPending() && !windowHidden()) {
        std::shared_ptr<AdUnit> u = pendingShow_.lock();
        // Cleared before startShow, which turns away every show while one is pending.
        pendingShow_.reset();
        // An advert destroyed during the wait is dropped without an event.
        if (u->state_ == AdUnit::State::Loaded) startShow(*u);
    }
    const double seen = seenNow();
    for (auto& p : units_) {
        AdUnit& u = *p;
        std::weak_ptr<AdUnit> w = p;
        // The tiny slack lets a wake that lands a rounding error early still finish the load.
        if (u.state_ == AdUnit::State::Loading && t + 1e-9 >= u.readyAt_) {
            if (u.willFill_) {
                u.state_ = AdUnit::State::Loaded;
                post([w] {
                    if (auto s = w.lock(); s && s->events.loaded) s->events.loaded();
                });
            } else {
                u.state_ = AdUnit::State::Idle;
                post([w] {
                    if (auto s = w.lock(); s && s->events.failedToLoad) s->events.failedToLoad("No fill");
                });
            }
        }
        if (u.state_ == AdUnit::State::Showing && u.format() == AdUnit::Format::RewardedVideo && !u.rewardPaid_ &&
            seen + 1e-9 >= u.shownAt_ + videoSeconds) {
            // Set as the reward is queued, so later polls do not pay it twice.
            u.rewardPaid_ = true;
            // Amount and type are copied now; changing the settings before delivery does not alter
            // this reward.
            post([w, a = rewardAmount, ty = rewardType] {
                if (auto s = w.lock(); s && s->events.rewarded) s->events.rewarded(a, ty);
            });
        }
        // Asked again at each poll: the network's one timer serves every load under way.
        if (u.state_ == AdUnit::State::Loading) wakeAtUnscaled(u.readyAt_);
        // The video's seconds stop while the window is hidden; showing it again is an event that wakes.
        if (u.state_ == AdUnit::State::Showing && u.format() == AdUnit::Format::RewardedVideo && !u.rewardPaid_ &&
            !windowHidden())
            wakeAtUnscaled(t + (u.shownAt_ + videoSeconds - seen));
    }
    // The shared video is kept even when destroyed, since shared_ still hands it out.
    std::erase_if(units_, [this](const std::shared_ptr<AdUnit>& u) {
        return u->state_ == AdUnit::State::Destroyed && u != shared_;
    });
    // Handlers may load, show or destroy adverts; what they post waits for the next poll.
    auto due = std::move(queued_);
    // A moved-from vector has no promised contents, so it is emptied before handlers post into it.
    queued_.clear();
    for (auto& f : due) f();
}

}  // namespace engine
