// Leaving the window during play pauses as the pause button would; not over a result panel or the
// tutorial, which hold the game themselves.
#include <functional>
#include <string>

#include "../support/GameFixture.h"
#include "flow/touchSceen.h"

namespace {

struct FocusCase {
    const char* name;
    std::function<void(GameFixture&)> before;
    bool pauses;
};

struct FocusLoss : GameFixture, ::testing::WithParamInterface<FocusCase> {};

// googletest finds this by argument lookup and prints the case's name in failure messages.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

TEST_P(FocusLoss, PausesOnlyWhilePlaying) {
    Settings::current().adFillRate = 0;
    Settings::current().videoAdFillRate = 0;
    // The high target and the 60 seconds keep the level from ending unless a case forces it.
    startLevel(2, 60, 100000);
    stepSeconds(1);
    GetParam().before(*this);
    // Taken before the focus is lost, so the last check can show that the loss neither opened nor
    // closed a result.
    const bool resultUp = GlobalValues::isWinUI || GlobalValues::isGameoverUI;
    eng.input().scriptFocusLost();
    // The scripted loss is seen by this one frame; the second that follows gives the pause buttons
    // time to appear.
    step();
    stepSeconds(1);
    EXPECT_EQ(shown("PauseUI"), GetParam().pauses);
    if (GetParam().pauses) {
        EXPECT_TRUE(GlobalValues::isPause);
        EXPECT_TRUE(shown("PauseButtons"));
    }
    EXPECT_EQ(GlobalValues::isWinUI || GlobalValues::isGameoverUI, resultUp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusLoss,
    ::testing::Values(FocusCase{"Playing", [](GameFixture&) {}, true},
                      FocusCase{"GameOverPanel",
                                [](GameFixture& t) {
                                    GlobalValues::Countdown = 0.01f;
                                    t.step(3);
                                    ASSERT_TRUE(t.shown("GameOverUI"));
                                    GlobalValues::isPause = false;  // even without the loss's own pause
                                },
                                false},
                      FocusCase{"WinPanel",
                                [](GameFixture& t) {
                                    GlobalValues::Score = GlobalValues::TargetScore;
                                    GlobalValues::Countdown = 0.01f;
                                    t.step(3);
                                    ASSERT_TRUE(t.shown("WinUI"));
                                },
                                false},
                      FocusCase{"Tutorial",
                                [](GameFixture& t) {
                                    t.findAny("TutorialPanel")->setActive(true);
                                    t.step();
                                    GlobalValues::isPause = false;
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct UnaskedCase {
    const char* name;
    bool minimised;  // else only the focus goes to another window
};

void PrintTo(const UnaskedCase& c, std::ostream* os) { *os << c.name; }

struct UnaskedPause : GameFixture, ::testing::WithParamInterface<UnaskedCase> {
    bool advertUp() { return ads().onScreen() || !video().onScreen().empty() || ads().showPending() || video().showPending(); }
};

}  // namespace

// A pause the player did not ask for opens the panel alone: at once, its buttons ready, no advert, and
// none later when the window comes back.
TEST_P(UnaskedPause, OpensThePanelAloneAndAtOnce) {
    startLevel(2, 60, 100000);
    stepSeconds(1);
    ASSERT_TRUE(GameManager::of(eng)->isVideoAdvertReady());
    const size_t clicks = played("click");
    if (GetParam().minimised) eng.input().setWindowHidden(true);
    eng.input().scriptFocusLost();
    step();
    EXPECT_TRUE(shown("PauseUI"));
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_TRUE(shown("PauseButtons"));
    const float left = GlobalValues::Countdown;
    for (int i = 0; i < 120; ++i) {
        step();
        ASSERT_FALSE(advertUp()) << "frame " << i;
    }
    eng.input().setWindowHidden(false);
    stepSeconds(2);
    EXPECT_FALSE(advertUp());
    EXPECT_FLOAT_EQ(GlobalValues::Countdown, left);
    EXPECT_EQ(played("click"), clicks);
    click("ResumeButton");
    stepSeconds(0.5f);
    EXPECT_FALSE(GlobalValues::isPause);
    EXPECT_LT(GlobalValues::Countdown, left);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnaskedPause,
                         ::testing::Values(UnaskedCase{"FocusLost", false}, UnaskedCase{"Minimised", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pause the player asks for keeps its advert, but the advert waits for the window to be seen: the
// player minimises while the panel opens and finds the advert, then the buttons, on coming back.
TEST_F(GameFixture, AnAdvertWaitsForTheWindowToBeShown) {
    startLevel(2, 60, 100000);
    stepSeconds(1);
    eng.findBehaviour<touchSceen>()->pauseButton();
    step();
    eng.input().setWindowHidden(true);
    eng.input().scriptFocusLost();
    stepSeconds(3);
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_TRUE(video().onScreen().empty());
    EXPECT_EQ(ads().onScreen(), nullptr);
    EXPECT_FALSE(shown("PauseButtons"));
    eng.input().setWindowHidden(false);
    step(2);
    EXPECT_EQ(video().onScreen(), engine::VideoAdNetwork::kDefaultPlacement);
    EXPECT_NEAR(video().secondsLeft(), video().videoSeconds, 0.02f);
}
