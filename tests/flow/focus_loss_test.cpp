// Leaving the window during play pauses as the pause button would; not over a result panel or the
// tutorial, which hold the game themselves.
#include <functional>
#include <string>

#include "FlowFixture.h"

namespace {

struct FocusCase {
    const char* name;
    // Runs after a second of play and brings the level into the state in which the focus is lost.
    std::function<void(FlowFixture&)> before;
    bool pauses;
};

struct FocusLoss : FlowFixture, ::testing::WithParamInterface<FocusCase> {};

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
    ::testing::Values(FocusCase{"Playing", [](FlowFixture&) {}, true},
                      FocusCase{"GameOverPanel",
                                [](FlowFixture& t) {
                                    // This is less than one frame of 1/60 s, so the time runs out
                                    // at once, with the score still below 100000.
                                    GlobalValues::Countdown = 0.01f;
                                    t.step(3);
                                    ASSERT_TRUE(t.shown("GameOverUI"));
                                    // With the flag cleared, an existing pause cannot be what
                                    // keeps the pause panel away.
                                    GlobalValues::isPause = false;  // even without the loss's own pause
                                },
                                false},
                      FocusCase{"WinPanel",
                                [](FlowFixture& t) {
                                    // Reaching the target exactly is enough to win.
                                    GlobalValues::Score = GlobalValues::TargetScore;
                                    GlobalValues::Countdown = 0.01f;
                                    t.step(3);
                                    ASSERT_TRUE(t.shown("WinUI"));
                                },
                                false},
                      FocusCase{"Tutorial",
                                [](FlowFixture& t) {
                                    t.findAny("TutorialPanel")->setActive(true);
                                    t.step();
                                    // As with the lost level, the open panel alone has to prevent
                                    // the pause.
                                    GlobalValues::isPause = false;
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });
