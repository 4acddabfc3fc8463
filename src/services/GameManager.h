#pragma once
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/net/video_ads.h"
#include "platform/core/ProcessState.h"

namespace engine {
class Engine;
}  // namespace engine
class AdsScript;

// Where a rewarded video's outcome goes: the level flow, which sits above the adverts, fills these
// in when a level starts. An outcome with no listener goes nowhere.
struct RewardedVideoListener {
    std::function<void()> watched;       // the reward is earned: the level goes on
    std::function<void()> notWatched;    // skipped, failed or closed before the reward
    std::function<void()> failedToLoad;  // no video to show
    static void tell(const std::function<void()>& f) {
        if (f) f();
    }
};

// The ads manager the rest of the game talks to: keeps a banner up, one interstitial and one
// rewarded video loaded, tries the second video network first for every video and reports the
// outcome of a rewarded video to the level flow. One object per run, kept across scene loads.
class GameManager : public engine::Cloneable<GameManager, engine::Behaviour> {
public:
    using ShowResult = engine::VideoAdNetwork::ShowResult;

    engine::Ref<AdsScript> adsScript;
    bool interStitialCheck = false;
    bool rewardedVideoCheck = false;
    static inline RewardedVideoListener rewardedVideoListener;

    GameManager() = default;
    GameManager(const GameManager& o) = default;
    ~GameManager() override;

    void onCreate() override;
    void onStart() override;
    // Asks for the next advert once one is used up (what uses one asks for this frame step); the
    // answers come through the networks.
    void onFrame() override;
    void onDestroy() override;

    void showBanner();
    void hideBanner();
    void showInterstitial();
    bool isVideoAdvertReady() const;
    bool isRewardedAdvertReady() const;
    bool isInterstitialAdvertReady() const;
    void watchNonSkipableVideoAd();
    void watchSkipableVideoAd();
    void HandleVideoNonSkipableAd(ShowResult result);
    void HandleVideoSkipableAd(ShowResult result);
    void yesButton();
    void noButton();
    void rateButton();

    void references(engine::RefVisitor& v) override;

    bool isBannerPending() const { return bannerPending; }

    // The hidden template the menu spawns the ads manager from: the manager, its wrapper, the
    // keep-alive behaviour and the on-screen look of the test adverts.
    static engine::SceneObject& buildTemplate(engine::Engine& e);
    // The run's ads manager once it has been shown, else null; how every other behaviour reaches it.
    static GameManager* of(engine::Engine& e);
    // Spawns the ads manager, named "GameManager", the first time a run asks for it.
    static void createOncePerRun(engine::Engine& e, const engine::SceneObject& tmpl);

private:
    engine::VideoAdNetwork& videoAds() const;

    bool bannerPending = true;
    bool interstitialRequestCheck = false;
    bool rewardedVideoRequestCheck = false;

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(GameManager::rewardedVideoListener)};
};
