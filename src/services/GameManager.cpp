/*
 * Keeps adverts loaded ahead of use and picks which one to show. Creation configures both
 * networks, requests a hidden banner and an interstitial and starts the video network; onStart
 * shows the banner and requests the rewarded video. Showing an interstitial or a rewarded video
 * sets its request flag and wakes onFrame, which asks for the replacement. The outcome of a video
 * watched for a reward travels to rewardedVideoListener, either from the handler here or through
 * AdsScript.
 */
#include "services/GameManager.h"

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/core/Time.h"
#include "platform/net/ads.h"
#include "services/AdScreen.h"
#include "services/AdsScript.h"
#include "session/DoNotDestroyOnLoad.h"
#include "session/ProductInfo.h"
#include "session/Settings.h"

namespace {
struct RunsManager {
    engine::Ref<GameManager> manager;
};
}  // namespace

GameManager::~GameManager() = default;

GameManager* GameManager::of(engine::Engine& e) { return e.state<RunsManager>().manager.get(); }

engine::VideoAdNetwork& GameManager::videoAds() const { return engine::VideoAdNetwork::of(object().engine()); }

void GameManager::onCreate() {
    object().engine().state<RunsManager>().manager = this;
    adsScript = object().get<AdsScript>();
    const Settings& s = Settings::current();
    // Latency and fill rate are set before the first requests below, so those already run with
    // them.
    auto& ads = engine::AdNetwork::of(object().engine());
    ads.loadLatency = s.adLoadLatency;
    ads.fillRate = s.adFillRate;
    auto& video = videoAds();
    video.loadLatency = s.videoAdLoadLatency;
    video.fillRate = s.videoAdFillRate;
    if (adsScript) {
        // Hidden at once to agree with bannerPending, which starts true; showBanner in onStart
        // then brings it up.
        adsScript->RequestBanner();
        adsScript->HideBanner();
        adsScript->RequestInterstitial();
    }
    video.initialize(ProductInfo::videoAdsId, s.videoAdsTestMode);
}

void GameManager::onStart() {
    engine::Time::setTimeScale(1);
    showBanner();
    if (adsScript) adsScript->RequestRewardBasedVideo();
}

void GameManager::onFrame() {
    if (!adsScript) return;
    // A replacement is requested only when a use has set the request flag and nothing is loaded.
    // Clearing the flag in the same step gives one request per use, instead of a new one on each
    // frame while the load is under way.
    if (!interStitialCheck && !isInterstitialAdvertReady() && interstitialRequestCheck) {
        adsScript->RequestInterstitial();
        interstitialRequestCheck = false;
    }
    if (!rewardedVideoCheck && !isRewardedAdvertReady() && rewardedVideoRequestCheck) {
        adsScript->RequestRewardBasedVideo();
        rewardedVideoRequestCheck = false;
    }
}

void GameManager::onDestroy() {
    if (!adsScript) return;
    adsScript->DestroyBanner();
    adsScript->DestroyInterstitial();
}

// bannerPending is true while the banner is hidden, so repeated show or hide calls do not reach
// the network.
void GameManager::showBanner() {
    if (!bannerPending) return;
    if (adsScript) adsScript->ShowBanner();
    bannerPending = false;
}

void GameManager::hideBanner() {
    if (bannerPending) return;
    if (adsScript) adsScript->HideBanner();
    bannerPending = true;
}

// interStitialCheck must be set beforehand and is used up here. The flags change even when no
// interstitial was loaded, so an attempt that showed nothing also leads to a new request.
void GameManager::showInterstitial() {
    if (!interStitialCheck) return;
    if (adsScript) adsScript->ShowInterstitial();
    interstitialRequestCheck = true;
    interStitialCheck = false;
    wakeNextFrame();  // the next frame step asks for the next advert
}

bool GameManager::isVideoAdvertReady() const { return videoAds().isReady(); }

bool GameManager::isRewardedAdvertReady() const {
    return adsScript && adsScript->rewardBasedVideo && adsScript->rewardBasedVideo->isLoaded();
}

bool GameManager::isInterstitialAdvertReady() const {
    return adsScript && adsScript->interstitial && adsScript->interstitial->isLoaded();
}

void GameManager::watchNonSkipableVideoAd() {
    auto& video = videoAds();
    if (video.isReady()) {
        // The callback holds a Ref rather than this and tests it, so a result that arrives after
        // the manager is gone is ignored.
        video.show(engine::VideoAdNetwork::kRewardedPlacement, [self = engine::Ref<GameManager>(this)](ShowResult r) {
            if (GameManager* m = self.get()) m->HandleVideoNonSkipableAd(r);
        });
        return;
    }
    // Second choice: its outcome reaches the listener through AdsScript's handlers, not through
    // HandleVideoNonSkipableAd.
    if (rewardedVideoCheck && isRewardedAdvertReady()) {
        adsScript->ShowRewardedBasedVideo();
        rewardedVideoCheck = false;
        rewardedVideoRequestCheck = true;
        wakeNextFrame();
        return;
    }
    interStitialCheck = true;
    showInterstitial();
}

void GameManager::watchSkipableVideoAd() {
    auto& video = videoAds();
    if (video.isReady()) {
        video.show(engine::VideoAdNetwork::kDefaultPlacement, [self = engine::Ref<GameManager>(this)](ShowResult r) {
            if (GameManager* m = self.get()) m->HandleVideoSkipableAd(r);
        });
        return;
    }
    interStitialCheck = true;
    showInterstitial();
}

// An interstitial follows a skipped or finished video but not a failed one; the listener hears
// watched only for Finished.
void GameManager::HandleVideoNonSkipableAd(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
        RewardedVideoListener::tell(GameManager::rewardedVideoListener.notWatched);
        break;
    case ShowResult::Skipped:
        interStitialCheck = true;
        showInterstitial();
        RewardedVideoListener::tell(GameManager::rewardedVideoListener.notWatched);
        break;
    case ShowResult::Finished:
        interStitialCheck = true;
        showInterstitial();
        RewardedVideoListener::tell(GameManager::rewardedVideoListener.watched);
        break;
    }
}

// No reward hangs on this video, so the listener is not told and each result leads to an
// interstitial.
void GameManager::HandleVideoSkipableAd(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
    case ShowResult::Skipped:
    case ShowResult::Finished:
        interStitialCheck = true;
        showInterstitial();
        break;
    }
}

void GameManager::yesButton() { engine::Device::quit(); }
void GameManager::noButton() {}
void GameManager::rateButton() { engine::Device::openUrl(ProductInfo::RateMeUrl); }

engine::SceneObject& GameManager::buildTemplate(engine::Engine& e) {
    engine::SceneObject& t = e.createTemplate("GUIAdvertManager");
    t.add<DoNotDestroyOnLoad>();
    // AdsScript has to sit on the same object, because onCreate finds it with object().get.
    t.add<AdsScript>();
    t.add<GameManager>();
    t.add<AdScreen>();
    return t;
}

void GameManager::createOncePerRun(engine::Engine& e, const engine::SceneObject& tmpl) {
    if (PlayerInfo::isGamesGuiActivated) return;
    PlayerInfo::isGamesGuiActivated = true;
    e.spawn(tmpl).setName("GameManager");
}

void GameManager::references(engine::RefVisitor& v) {
    v(adsScript);
}
