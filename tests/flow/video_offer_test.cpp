// Declining the extra-time video: "No thanks" ends the offer at once, exactly as its clock running out
// does.
#include <string>

#include "../support/GameFixture.h"

namespace {

struct VideoOffer : GameFixture {
    void openOffer() {
        video().videoSeconds = 1;
        startLevel(1, 2, 100000);
        for (int i = 0; i < 5 * 60 && !flow().isAdTimerStarted; ++i) step();
        ASSERT_TRUE(flow().isAdTimerStarted);
        ASSERT_TRUE(shown("NoThanksButton"));
    }
    // What the player sees once the offer is over.
    std::string outcome() {
        std::string s;
        s += shown("VideoOffer") ? "offer " : "";
        s += shown("Blur") ? "blur " : "";
        s += shown("GameOverUI") ? "lost " : "";
        s += flow().gameover ? "over " : "";
        s += GlobalValues::isPause ? "paused" : "";
        return s;
    }
};

}  // namespace

TEST_F(VideoOffer, NoThanksEndsItAtOnceAsTheLapseDoes) {
    openOffer();
    stepSeconds(10.1f);
    const std::string lapsed = outcome();
    EXPECT_EQ(lapsed, "lost over paused");
    const float lapsedFill = flow().adSliderImage->fillAmount();

    TearDown();
    SetUp();
    openOffer();
    stepSeconds(1);
    click("NoThanksButton");
    EXPECT_EQ(outcome(), lapsed);
    EXPECT_FALSE(flow().isAdTimerStarted);
    EXPECT_FALSE(flow().adSliderImage->enabled());
    EXPECT_FLOAT_EQ(flow().adSliderImage->fillAmount(), lapsedFill);
    step();
    EXPECT_FALSE(shown("NoThanksButton"));
}

TEST_F(VideoOffer, NoThanksGoesOnceTheVideoIsAccepted) {
    openOffer();
    click("WatchVideoButton");
    step();
    EXPECT_FALSE(shown("NoThanksButton"));
    flow().noThanksButton();  // too late: the video decides now
    EXPECT_FALSE(flow().gameover);
    stepSeconds(1.1f);
    video().closeOnScreen();
    step(2);  // the interstitial that follows a watched video
    while (ads().onScreen()) {
        ads().closeOnScreen();
        step();
    }
    stepSeconds(2.2f);
    EXPECT_FALSE(flow().gameover);  // the extra time was paid and the clock runs again
    EXPECT_GT(GlobalValues::Countdown, 10);
}
