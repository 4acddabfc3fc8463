#pragma once
#include <memory>
#include <string>

#include "platform/net/ads.h"
#include "platform/core/Behaviour.h"

// The game's wrapper around the mobile ads network: one banner view, one interstitial and the
// network's shared rewarded video, with a log line for every network event.
class AdsScript : public engine::Cloneable<AdsScript, engine::Behaviour> {
public:
    AdsScript() = default;
    // A copy holds no adverts of its own: they belong to the network's live objects.
    AdsScript(const AdsScript& o) : Cloneable(o) {}
    // The network outlives this wrapper: nothing it delivers may reach a dead one.
    ~AdsScript() override;

    std::shared_ptr<engine::AdUnit> interstitial;
    std::shared_ptr<engine::AdUnit> rewardBasedVideo;

    void onStart() override;

    void RequestBanner();
    void HideBanner();
    void ShowBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void DestroyInterstitial();
    void RequestRewardBasedVideo();
    void ShowRewardedBasedVideo();
    engine::AdRequest CreateAdRequest() const;

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(double amount, const std::string& type);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    const std::shared_ptr<engine::AdUnit>& banner() const { return bannerView; }

private:
    engine::AdNetwork& network() const;

    std::shared_ptr<engine::AdUnit> bannerView;
    // The shared rewarded video keeps its handlers: they are attached on the first request only.
    bool rewardedHandlersAttached_ = false;
    // The video on screen has paid its reward, so its close is no failure.
    bool rewardGranted_ = false;
};
