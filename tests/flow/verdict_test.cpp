// The verdict at the end of the clock counts every chain let go before the time ran out.
#include <string>

#include "../support/PlayHarness.h"
#include "FlowFixture.h"
#include "platform/render/MainCamera.h"

namespace {

struct LastFrameChain {
    const char* name;
    int rowPower;  // power given to the chain's first tile: 0 plain, 2 a row or column clear
};

void PrintTo(const LastFrameChain& c, std::ostream* os) { *os << c.name; }

struct ChainAtTheBell : FlowFixture, ::testing::WithParamInterface<LastFrameChain> {};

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
