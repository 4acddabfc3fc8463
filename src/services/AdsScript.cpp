/*
 * Drives three kinds of advert through the ads network: a request obtains a unit, points its event
 * callbacks at this object and starts the load, and a separate call shows the advert once it is
 * loaded. Banner and interstitial units are destroyed and made afresh for each request, while the
 * rewarded video is one shared unit that is loaded again. Banner and interstitial events end in
 * the log; some rewarded video events also reach GameManager::rewardedVideoListener, with
 * rewardGranted_ deciding what a close means.
 */
#include "services/AdsScript.h"

#include "services/GameManager.h"
#include "platform/storage/Log.h"
#include "services/GDPR_Implementation.h"
#include "session/ProductInfo.h"
#include "platform/core/SceneObject.h"

using engine::Log;

// The callbacks capture a raw this and the units are shared, so each unit still held gets an empty
// set of events. A unit that was never requested is null and skipped.
AdsScript::~AdsScript() {
    for (auto* u : {&bannerView, &interstitial, &rewardBasedVideo})
        if (*u) (*u)->events = {};
}

engine::AdNetwork& AdsScript::network() const { return engine::AdNetwork::of(object().engine()); }

void AdsScript::onStart() { network().initialize(ProductInfo::adsAppId); }

// NPA is read when the request is made, so a changed answer affects later loads only; with NPA at
// 1 the extra is npa=1.
engine::AdRequest AdsScript::CreateAdRequest() const {
    engine::AdRequest r;
    r.addExtra("npa", std::to_string(GDPR_Implementation::NPA));
    return r;
}

void AdsScript::RequestBanner() {
    if (bannerView) bannerView->destroy();
    bannerView = network().createBanner(ProductInfo::bannerID);
    // Handlers are attached before load so that no result can arrive unheard.
    auto& ev = bannerView->events;
    ev.loaded = [this] { HandleAdLoaded(); };
    ev.failedToLoad = [this](const std::string& m) { HandleAdFailedToLoad(m); };
    ev.opening = [this] { HandleAdOpened(); };
    ev.closed = [this] { HandleAdClosed(); };
    ev.leftApplication = [this] { HandleAdLeftApplication(); };
    bannerView->load(CreateAdRequest());
}

void AdsScript::HideBanner() {
    if (bannerView) bannerView->hide();
}
void AdsScript::ShowBanner() {
    if (bannerView) bannerView->show();
}
// The pointer stays set, so the next RequestBanner calls destroy on this same unit again before
// replacing it.
void AdsScript::DestroyBanner() {
    if (bannerView) bannerView->destroy();
}

void AdsScript::RequestInterstitial() {
    if (interstitial) interstitial->destroy();
    interstitial = network().createInterstitial(ProductInfo::interstitialID);
    auto& ev = interstitial->events;
    ev.loaded = [this] { HandleInterstitialLoaded(); };
    ev.failedToLoad = [this](const std::string& m) { HandleInterstitialFailedToLoad(m); };
    ev.opening = [this] { HandleInterstitialOpened(); };
    ev.closed = [this] { HandleInterstitialClosed(); };
    ev.leftApplication = [this] { HandleInterstitialLeftApplication(); };
    interstitial->load(CreateAdRequest());
}

// A show that comes too early is dropped, not queued: the caller gets no result, only the log
// line.
void AdsScript::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
    else Log::line("Interstitial is not ready yet");
}

void AdsScript::DestroyInterstitial() {
    if (interstitial) interstitial->destroy();
}

void AdsScript::RequestRewardBasedVideo() {
    rewardBasedVideo = network().rewardBasedVideo();
    // The flag alone is not enough: the unit is shared, and another wrapper's destructor empties
    // its events. An empty closed handler reveals that, and all handlers are attached again.
    if (!rewardedHandlersAttached_ || !rewardBasedVideo->events.closed) {
        rewardedHandlersAttached_ = true;
        auto& ev = rewardBasedVideo->events;
        ev.loaded = [this] { HandleRewardBasedVideoLoaded(); };
        ev.failedToLoad = [this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); };
        ev.opening = [this] { HandleRewardBasedVideoOpened(); };
        ev.started = [this] { HandleRewardBasedVideoStarted(); };
        ev.rewarded = [this](double a, const std::string& t) { HandleRewardBasedVideoRewarded(a, t); };
        ev.closed = [this] { HandleRewardBasedVideoClosed(); };
        ev.leftApplication = [this] { HandleRewardBasedVideoLeftApplication(); };
    }
    rewardBasedVideo->load(CreateAdRequest(), ProductInfo::rewardedVideoID);
}

void AdsScript::ShowRewardedBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        // Cleared before each show, so a reward from an earlier video cannot hide an early close
        // of this one.
        rewardGranted_ = false;
        rewardBasedVideo->show();
    }
}

void AdsScript::HandleAdLoaded() { Log::line("HandleAdLoaded event received"); }
void AdsScript::HandleAdFailedToLoad(const std::string& m) {
    Log::line("HandleFailedToReceiveAd event received with message: " + m);
}
void AdsScript::HandleAdOpened() { Log::line("HandleAdOpened event received"); }
void AdsScript::HandleAdClosed() { Log::line("HandleAdClosed event received"); }
void AdsScript::HandleAdLeftApplication() { Log::line("HandleAdLeftApplication event received"); }

void AdsScript::HandleInterstitialLoaded() { Log::line("HandleInterstitialLoaded event received"); }
void AdsScript::HandleInterstitialFailedToLoad(const std::string& m) {
    Log::line("HandleInterstitialFailedToLoad event received with message: " + m);
}
void AdsScript::HandleInterstitialOpened() { Log::line("HandleInterstitialOpened event received"); }
void AdsScript::HandleInterstitialClosed() { Log::line("HandleInterstitialClosed event received"); }
void AdsScript::HandleInterstitialLeftApplication() { Log::line("HandleInterstitialLeftApplication event received"); }

void AdsScript::HandleRewardBasedVideoLoaded() { Log::line("HandleRewardBasedVideoLoaded event received"); }

// Also reached for loads that GameManager requests ahead of time, so the listener can be told
// while no player is waiting for a video.
void AdsScript::HandleRewardBasedVideoFailedToLoad(const std::string& m) {
    Log::line("HandleRewardBasedVideoFailedToLoad event received with message: " + m);
    RewardedVideoListener::tell(GameManager::rewardedVideoListener.failedToLoad);
}

void AdsScript::HandleRewardBasedVideoOpened() { Log::line("HandleRewardBasedVideoOpened event received"); }
void AdsScript::HandleRewardBasedVideoStarted() { Log::line("HandleRewardBasedVideoStarted event received"); }

// Relies on the reward arriving before the close: the flag set here keeps the close handler from
// reporting notWatched after watched.
void AdsScript::HandleRewardBasedVideoRewarded(double amount, const std::string& type) {
    rewardGranted_ = true;
    RewardedVideoListener::tell(GameManager::rewardedVideoListener.watched);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", amount);
    Log::line(std::string("HandleRewardBasedVideoRewarded event received for ") + buf + " " + type);
}

void AdsScript::HandleRewardBasedVideoClosed() {
    // The close that follows a paid reward belongs to a watched video: the level goes on.
    if (!rewardGranted_) RewardedVideoListener::tell(GameManager::rewardedVideoListener.notWatched);
    rewardGranted_ = false;
    Log::line("HandleRewardBasedVideoClosed event received");
}

void AdsScript::HandleRewardBasedVideoLeftApplication() {
    Log::line("HandleRewardBasedVideoLeftApplication event received");
}
