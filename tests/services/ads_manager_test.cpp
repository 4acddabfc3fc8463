#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/GameFixture.h"
#include "services/AdScreen.h"
#include "services/AdsScript.h"
#include "services/GDPR_Implementation.h"

using engine::AdUnit;
using Result = engine::VideoAdNetwork::ShowResult;

namespace {

struct AdsManager : GameFixture {
    GameManager* gm = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        GDPR_Implementation::NPA = 0;
        GameManager::createOncePerRun(eng, GameManager::buildTemplate(eng));
        gm = GameManager::of(eng);
        stepSeconds(0.6f);  // everything the manager asked for has loaded
    }
    size_t loadsOf(AdUnit::Format f) const {
        size_t n = 0;
        for (auto& l : engine::AdNetwork::of(const_cast<engine::Engine&>(eng)).loads()) n += l.format == f;
        return n;
    }
};

}  // namespace

TEST_F(AdsManager, StartsWithABannerShownAndEveryAdvertLoaded) {
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(findAny("GameManager"), &gm->object());
    EXPECT_TRUE(ads().initialized());
    EXPECT_TRUE(video().initialized() && video().testMode());
    EXPECT_NE(ads().visibleBanner(), nullptr);
    EXPECT_TRUE(gm->isInterstitialAdvertReady());
    EXPECT_TRUE(gm->isRewardedAdvertReady());
    EXPECT_TRUE(gm->isVideoAdvertReady());
    step();
    EXPECT_TRUE(shown(AdScreen::kBannerName));
    // The menu's second visit makes no second manager.
    GameManager::createOncePerRun(eng, GameManager::buildTemplate(eng));
    EXPECT_EQ(eng.findAll<GameManager>().size(), 1u);
    // It stays across scene loads and the banner comes back over the new scene.
    eng.loadSceneNow("welcome");
    step();
    EXPECT_EQ(GameManager::of(eng), gm);
    EXPECT_TRUE(shown(AdScreen::kBannerName));
}

TEST_F(AdsManager, ShowInterstitialActsOnlyWithItsCheckFlag) {
    logs.lines();
    const size_t before = loadsOf(AdUnit::Format::Interstitial);
    gm->showInterstitial();
    step(3);
    EXPECT_EQ(ads().onScreen(), nullptr);
    EXPECT_FALSE(logs.contains("Interstitial is not ready yet"));
    EXPECT_EQ(loadsOf(AdUnit::Format::Interstitial), before);

    gm->interStitialCheck = true;
    gm->showInterstitial();
    EXPECT_FALSE(gm->interStitialCheck);
    ASSERT_NE(ads().onScreen(), nullptr);
    step();
    EXPECT_TRUE(shown(AdScreen::kScreenName));
    click(AdScreen::kCloseName);
    step(2);
    EXPECT_FALSE(shown(AdScreen::kScreenName));
    // Closed, it is gone: the manager asks for the next one.
    EXPECT_EQ(loadsOf(AdUnit::Format::Interstitial), before + 1);
}

TEST_F(AdsManager, BannerShowsOnceAndHidesOnlyWhenShown) {
    gm->showBanner();  // already shown at start
    EXPECT_FALSE(gm->isBannerPending());
    gm->hideBanner();
    EXPECT_TRUE(gm->isBannerPending());
    EXPECT_EQ(ads().visibleBanner(), nullptr);
    gm->hideBanner();
    EXPECT_TRUE(gm->isBannerPending());
    gm->showBanner();
    gm->showBanner();
    EXPECT_NE(ads().visibleBanner(), nullptr);
    EXPECT_FALSE(gm->isBannerPending());
}

// A rewarded video of the second network, and what the level flow and the interstitial see.
struct RewardedCase {
    const char* name;
    Result result;
    bool interstitialLoaded;
    bool expectInterstitial;
    int expectVideosPaid;
    bool expectFailure;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const RewardedCase& c, std::ostream* os) { *os << c.name; }

struct RewardedVideo : AdsManager, ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedVideo, OutcomeReachesTheLevelFlow) {
    const RewardedCase& c = GetParam();
    startLevel(1, 3, 1000, false);
    stepSeconds(3.1f);
    GameOver& go = flow();
    ASSERT_TRUE(go.isAdTimerStarted);
    if (!c.interstitialLoaded) {
        gm->adsScript->interstitial->destroy();
        gm->adsScript->interstitial = nullptr;
    }
    click("WatchVideoButton");
    EXPECT_EQ(video().onScreen(), engine::VideoAdNetwork::kRewardedPlacement);
    if (c.result == Result::Failed) {
        video().scriptPlaybackFailure();
    } else {
        if (c.result == Result::Finished) stepSeconds(video().videoSeconds);
        video().closeOnScreen();
    }
    step(2);
    EXPECT_EQ(ads().onScreen() != nullptr, c.expectInterstitial);
    if (!c.interstitialLoaded) {
        EXPECT_TRUE(logs.contains("Interstitial is not ready yet"));
    }
    EXPECT_EQ(GameOver::videoTimeMultiplier, c.expectVideosPaid);
    EXPECT_EQ(go.videoErrorText->object().activeSelf(), c.expectFailure);
    if (ads().onScreen()) ads().closeOnScreen();  // the game stands still until the player closes it
    stepSeconds(2.1f);
    EXPECT_EQ(go.gameover, c.expectFailure);
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedVideo,
                         ::testing::Values(RewardedCase{.name = "FinishedWithInterstitial", .result = Result::Finished, .interstitialLoaded = true, .expectInterstitial = true, .expectVideosPaid = 1, .expectFailure = false},
                                           RewardedCase{.name = "FinishedWithout", .result = Result::Finished, .interstitialLoaded = false, .expectInterstitial = false, .expectVideosPaid = 1, .expectFailure = false},
                                           RewardedCase{.name = "SkippedIsAFailure", .result = Result::Skipped, .interstitialLoaded = true, .expectInterstitial = true, .expectVideosPaid = 0, .expectFailure = true},
                                           RewardedCase{.name = "FailedShowsNoInterstitial", .result = Result::Failed, .interstitialLoaded = true, .expectInterstitial = false, .expectVideosPaid = 0, .expectFailure = true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManager, SkippableVideoFallsBackToTheInterstitialWhateverItsResult) {
    gm->watchSkipableVideoAd();
    EXPECT_EQ(video().onScreen(), engine::VideoAdNetwork::kDefaultPlacement);
    video().fillRate = 0;   // from now on the video network has nothing
    video().closeOnScreen();  // skipped
    step(2);
    EXPECT_NE(ads().onScreen(), nullptr);
    ads().closeOnScreen();
    step(2);
    // Nothing from the video network: the interstitial is asked for at once.
    stepSeconds(0.6f);  // the interstitial is back
    EXPECT_FALSE(video().isReady());
    gm->watchSkipableVideoAd();
    EXPECT_NE(ads().onScreen(), nullptr);
}

// The video network holds the manager's answer past the manager's life: it must reach nothing then.
TEST_F(AdsManager, AVideoThatEndsAfterTheManagerIsGoneReachesNothing) {
    gm->watchSkipableVideoAd();
    ASSERT_EQ(video().onScreen(), engine::VideoAdNetwork::kDefaultPlacement);
    eng.destroy(&gm->object());
    step(1);
    ASSERT_EQ(GameManager::of(eng), nullptr);
    video().closeOnScreen();
    step(2);
    EXPECT_EQ(ads().onScreen(), nullptr);  // no interstitial asked for by a dead manager
}

TEST_F(AdsManager, SdkRewardedVideoIsTheFallbackOnceAndItsCloseAfterARewardIsNoFailure) {
    // The second network runs dry once both of its videos have been shown.
    video().fillRate = 0;
    video().show(engine::VideoAdNetwork::kDefaultPlacement, nullptr);
    video().closeOnScreen();
    video().show(engine::VideoAdNetwork::kRewardedPlacement, nullptr);
    video().closeOnScreen();
    step();
    ASSERT_FALSE(video().isReady());
    gm->rewardedVideoCheck = true;
    startLevel(1, 3, 1000, false);
    stepSeconds(3.1f);
    GameOver& go = flow();
    // No video from the second network, so no offer: the level simply ends.
    EXPECT_TRUE(go.gameover);

    // Driven directly, the fallback plays the SDK's rewarded video once.
    go.gameover = false;
    go.watchVideoButtonObject->setActive(true);
    go.watchVideoButton->setActive(true);
    gm->watchNonSkipableVideoAd();
    AdUnit* shown = ads().onScreen();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->format(), AdUnit::Format::RewardedVideo);
    EXPECT_FALSE(gm->rewardedVideoCheck);
    stepSeconds(ads().videoSeconds + 0.1f);
    EXPECT_EQ(GameOver::videoTimeMultiplier, 1);
    ads().closeOnScreen();
    step(2);
    EXPECT_TRUE(logs.contains("HandleRewardBasedVideoClosed event received"));
    EXPECT_FALSE(go.videoErrorText->object().activeSelf());
    stepSeconds(2.5f);
    EXPECT_FALSE(go.gameover);  // the reward stands; no failure two seconds later

    // Used once: the next rewarded request goes to the interstitial.
    stepSeconds(0.6f);
    EXPECT_TRUE(gm->isRewardedAdvertReady());  // reloaded after its use
    gm->watchNonSkipableVideoAd();
    ASSERT_NE(ads().onScreen(), nullptr);
    EXPECT_EQ(ads().onScreen()->format(), AdUnit::Format::Interstitial);
}

TEST_F(AdsManager, RewardedLoadFailureDuringPlayDoesNotEndTheLevel) {
    startLevel(1, 60, 1000, false);
    stepSeconds(1);
    gm->adsScript->HandleRewardBasedVideoFailedToLoad("No fill");
    stepSeconds(3);
    EXPECT_FALSE(flow().gameover);
    EXPECT_FALSE(flow().videoErrorText->object().activeSelf());
}

TEST_F(AdsManager, EveryRequestCarriesTheConsentFlagOfItsMoment) {
    const size_t first = ads().loads().size();
    ASSERT_GE(first, 3u);  // banner, interstitial and rewarded video at start
    for (auto& l : ads().loads()) EXPECT_EQ(l.request.extras.at("npa"), "0");
    GDPR_Implementation::NPA = 1;
    gm->adsScript->RequestInterstitial();
    gm->adsScript->RequestBanner();
    ASSERT_EQ(ads().loads().size(), first + 2);
    for (size_t k = first; k < ads().loads().size(); ++k) EXPECT_EQ(ads().loads()[k].request.extras.at("npa"), "1");
    EXPECT_EQ(ads().loads()[first].unitId, Settings::current().interstitialID);
    EXPECT_EQ(ads().loads()[first + 1].unitId, Settings::current().bannerID);
}

TEST_F(AdsManager, NoFillMeansNothingReadyAndAFailedVideo) {
    ads().scriptFill(AdUnit::Format::Interstitial, false);
    gm->adsScript->RequestInterstitial();
    stepSeconds(0.6f);
    EXPECT_FALSE(gm->isInterstitialAdvertReady());
    EXPECT_TRUE(logs.contains("HandleInterstitialFailedToLoad event received with message: No fill"));
    Result got{};
    bool called = false;
    video().show("noSuchPlacement", [&](Result r) { got = r, called = true; });
    step();
    EXPECT_TRUE(called);
    EXPECT_EQ(got, Result::Failed);
}

TEST_F(AdsManager, ButtonHandlers) {
    gm->rateButton();
    ASSERT_EQ(eng.device().openedUrls.size(), 1u);
    EXPECT_EQ(eng.device().openedUrls[0], Settings::current().RateMeUrl);
    gm->noButton();
    EXPECT_FALSE(engine::Device::quitRequested());
    gm->yesButton();
    EXPECT_TRUE(engine::Device::quitRequested());
}

// Nothing full-screen is shown on a hidden window: each kind of advert asked for then comes up once
// the window is shown, and a video on screen stands still while the window is hidden.
TEST_F(AdsManager, AdvertsWaitForTheWindowAndStandStillWhileItIsHidden) {
    const struct {
        const char* name;
        std::function<void()> ask;
        std::function<bool()> up;
        std::function<float()> left;
    } kinds[] = {
        {"skippable video", [&] { gm->watchSkipableVideoAd(); }, [&] { return !video().onScreen().empty(); },
         [&] { return video().secondsLeft(); }},
        {"rewarded video", [&] { gm->watchNonSkipableVideoAd(); }, [&] { return !video().onScreen().empty(); },
         [&] { return video().secondsLeft(); }},
        {"interstitial",
         [&] {
             gm->interStitialCheck = true;
             gm->showInterstitial();
         },
         [&] { return ads().onScreen() != nullptr; }, [] { return 0.f; }},
        {"SDK rewarded video", [&] { ads().rewardBasedVideo()->show(); }, [&] { return ads().onScreen() != nullptr; },
         [&] { return ads().secondsLeft(); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        eng.input().setWindowHidden(true);
        k.ask();
        const float game = eng.clock().time;
        stepSeconds(2);
        EXPECT_FALSE(k.up());
        EXPECT_FLOAT_EQ(eng.clock().time, game) << "the game waits for the advert";
        eng.input().setWindowHidden(false);
        step();
        ASSERT_TRUE(k.up());
        const float left = k.left();
        eng.input().setWindowHidden(true);
        stepSeconds(2);
        EXPECT_NEAR(k.left(), left, 0.02f);  // the frame it was hidden in counts, no more
        eng.input().setWindowHidden(false);
        stepSeconds(1);
        if (left > 0) EXPECT_NEAR(k.left(), left - 1, 0.05f);
        for (int i = 0; i < 4; ++i) {  // closes it and the interstitial that may follow a video
            if (!video().onScreen().empty()) video().closeOnScreen();
            else if (ads().onScreen()) ads().closeOnScreen();
            step(2);
        }
        stepSeconds(1);  // what was shown loads again
    }
}
