// A watched extra-time video pays out however long the player lingers on the offer, on the finished
// video and on the interstitial that follows it; the closes go through the pointer and the advert's
// own close button, as in a window.
#include <string>

#include "../support/GameFixture.h"
#include "services/AdScreen.h"

namespace {

struct VideoLingering : GameFixture {
    engine::Vec2 centreOf(const std::string& name) {
        engine::SceneObject* o = findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->get<engine::UiRect>()->screenRect().center() : engine::Vec2{};
    }
    void press(const std::string& name) {
        eng.input().scriptDown(centreOf(name));
        step();
        eng.input().scriptUp();
        step();
    }
};

}  // namespace

TEST_F(VideoLingering, WatchedVideoPaysWhateverTheWaits) {
    struct Waits {
        float onOffer, onVideo, onInterstitial;
    };
    for (Waits w : {Waits{0.5f, 6, 0.5f}, Waits{9.5f, 6, 0.5f}, Waits{0.5f, 20, 20}, Waits{9.5f, 20, 20}}) {
        SCOPED_TRACE(std::to_string(w.onOffer) + " s on the offer, " + std::to_string(w.onVideo) + " s on the video, " +
                     std::to_string(w.onInterstitial) + " s on the interstitial");
        TearDown();
        SetUp();
        startLevel(2, 2, 100000);
        for (int i = 0; i < 5 * 60 && !flow().isAdTimerStarted; ++i) step();
        ASSERT_TRUE(flow().isAdTimerStarted);
        stepSeconds(w.onOffer);
        click("WatchVideoButton");
        step();
        ASSERT_EQ(video().onScreen(), engine::VideoAdNetwork::kRewardedPlacement);
        stepSeconds(w.onVideo);
        EXPECT_FALSE(flow().gameover) << "the level ended under the video";
        press(AdScreen::kCloseName);
        EXPECT_TRUE(video().onScreen().empty());
        step(2);
        ASSERT_NE(ads().onScreen(), nullptr) << "no interstitial after the watched video";
        stepSeconds(w.onInterstitial);
        press(AdScreen::kCloseName);
        EXPECT_EQ(ads().onScreen(), nullptr);
        stepSeconds(2.5f);
        EXPECT_FALSE(flow().gameover);
        EXPECT_FALSE(shown("GameOverUI"));
        EXPECT_EQ(GameOver::videoTimeMultiplier, 1);
        EXPECT_GT(GlobalValues::Countdown, 13);
    }
}
