// The verdict at the end of the clock counts every chain let go before the time ran out.
#include <string>

#include "../support/PlayHarness.h"
#include "../support/GameFixture.h"
#include "platform/render/MainCamera.h"

namespace {

struct LastFrameChain {
    const char* name;
    int rowPower;  // power given to the chain's first tile: 0 plain, 2 a row or column clear
};

void PrintTo(const LastFrameChain& c, std::ostream* os) { *os << c.name; }

struct ChainAtTheBell : GameFixture, ::testing::WithParamInterface<LastFrameChain> {};

}  // namespace

// A chain let go in the very frame the clock runs out counts, and so do the tiles its power clears in the
// frames after: the verdict, the panel and the score agree.
TEST_P(ChainAtTheBell, CountsBeforeTheVerdict) {
    video().fillRate = 0;
    Settings::current().videoAdFillRate = 0;
    startLevel(2, 30, 1000);
    stepSeconds(3);
    PlayHarness::paintBoard(7);
    PlayHarness::fruit(PlayHarness::at(2, 3)).FruitPower = GetParam().rowPower;
    GlobalValues::Score = 990;
    auto* cam = engine::MainCamera::current(eng);
    auto screenOf = [&](int c, int r) {
        const engine::Vec3 p = PlayHarness::at(c, r)->position();
        return cam->worldToScreen({p.x, p.y});
    };
    eng.input().scriptDown(screenOf(2, 3));
    step(2);
    for (int c : {3, 4}) {
        eng.input().scriptMove(screenOf(c, 3));
        step(2);
    }
    GlobalValues::Countdown = 0.5f / 60;  // this frame's step takes it below 0
    eng.input().scriptUp();
    step();
    int atVerdict = -1;
    for (int i = 0; i < 30 && atVerdict < 0; ++i) {
        if (flow().gameover) atVerdict = GlobalValues::Score;
        else step();
    }
    ASSERT_GE(atVerdict, 1020);
    stepSeconds(1);
    EXPECT_EQ(GlobalValues::Score, atVerdict);
    EXPECT_TRUE(flow().isGameWon);
    EXPECT_TRUE(shown("WinUI"));
    EXPECT_FALSE(shown("GameOverUI"));
    EXPECT_EQ(GlobalValues::Stars, GameOver::starsFor(atVerdict, 1000));
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainAtTheBell,
                         ::testing::Values(LastFrameChain{"Plain", 0}, LastFrameChain{"WithARowPower", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct BellCase {
    const char* name;
    int releaseBefore;  // frames before the clock reaches 0 that the chain is let go; -1: held across 0:00
    bool videoReady;
    int startScore;     // the target is 1000; the chain adds 30
    const char* outcome;
};

void PrintTo(const BellCase& c, std::ostream* os) { *os << c.name; }

struct ChainAcrossTheBell : GameFixture, ::testing::WithParamInterface<BellCase> {};

}  // namespace

// A chain held when the clock reaches 0, or let go just before, is scored before anything is decided:
// whether the video is offered, and the verdict itself.
TEST_P(ChainAcrossTheBell, IsScoredBeforeTheOfferOrTheVerdict) {
    const BellCase& c = GetParam();
    if (!c.videoReady) {
        video().fillRate = 0;
        Settings::current().videoAdFillRate = 0;
    }
    startLevel(2, 30, 1000);
    stepSeconds(3);
    PlayHarness::paintBoard(7);
    GlobalValues::Score = c.startScore;
    auto* cam = engine::MainCamera::current(eng);
    auto screenOf = [&](int col, int row) {
        const engine::Vec3 p = PlayHarness::at(col, row)->position();
        return cam->worldToScreen({p.x, p.y});
    };
    const int frames = c.releaseBefore < 0 ? 3 : c.releaseBefore;
    GlobalValues::Countdown = (float(frames) + 4.5f) / 60;
    eng.input().scriptDown(screenOf(2, 3));
    step(2);
    for (int col : {3, 4}) {
        eng.input().scriptMove(screenOf(col, 3));
        step(1);
    }
    ASSERT_EQ(GlobalValues::FruitSelect.size(), 3u);
    if (c.releaseBefore >= 0) {
        step(frames - 1);
        ASSERT_GT(GlobalValues::Countdown, 0);
        eng.input().scriptUp();
    }
    int decided = -1;
    for (int i = 0; i < 60 && decided < 0; ++i) {
        step();
        if (flow().gameover || flow().isAdTimerStarted) decided = GlobalValues::Score;
    }
    ASSERT_GE(decided, 0) << "nothing was decided";
    EXPECT_EQ(decided, c.startScore + 30);
    std::string outcome = flow().isAdTimerStarted ? "offer" : flow().isGameWon ? "won" : "lost";
    EXPECT_EQ(outcome, c.outcome);
    // The finger comes up at last: nothing more is scored, nothing is left selected.
    eng.input().scriptUp();
    stepSeconds(1);
    EXPECT_EQ(GlobalValues::Score, decided);
    EXPECT_TRUE(GlobalValues::FruitSelect.empty());
    EXPECT_TRUE(GlobalValues::Lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ChainAcrossTheBell,
    ::testing::Values(BellCase{"HeldNoVideo", -1, false, 900, "lost"}, BellCase{"HeldWithVideo", -1, true, 900, "offer"},
                      BellCase{"HeldReachesTheTarget", -1, false, 990, "won"},
                      BellCase{"LetGoJustBeforeNoVideo", 3, false, 900, "lost"},
                      BellCase{"LetGoJustBeforeWithVideo", 3, true, 900, "offer"}),
    [](const auto& info) { return std::string(info.param.name); });
