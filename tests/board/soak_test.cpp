#include <gtest/gtest.h>

#include <string>

#include "../support/PlayHarness.h"
#include "board/BoardCheck.h"
#include "levels/PlayReport.h"
#include "play/Autoplayer.h"
#include "board/GlobalValues.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"

namespace {

// A press somewhere on the board, then a few jumps to random cells near the last one, then a release:
// the kind of scribble that ends drags early, backtracks and clears short chains while tiles still fall.
void scribble(PlayHarness& h) {
    int c = engine::Random::range(0, 7), r = engine::Random::range(0, 7);
    engine::ObjectRef t = PlayHarness::at(c, r);
    if (!t) return;
    h.press(t);
    for (int moves = engine::Random::range(1, 6); moves > 0; --moves) {
        c = std::clamp(c + engine::Random::range(-1, 2) * engine::Random::range(1, 3) / 1, 0, 6);
        r = std::clamp(r + engine::Random::range(-1, 2), 0, 6);
        if (engine::ObjectRef n = PlayHarness::at(c, r)) h.moveTo(n);
        h.step(engine::Random::range(0, 3));
    }
    h.release();
}

}  // namespace

// Once the board has settled, whatever was played: 7 tiles per column, rows following their heights, no
// overlaps, 49 listed tiles.
TEST(BoardSoak, SettledBoardKeepsItsShapeOverHundredsOfChains) {
    int chains = 0;
    for (int level : {1, 17, 22, 85, 200}) {
        PlayHarness h(level, 1000 + uint64_t(level));
        SCOPED_TRACE("level " + std::to_string(level));
        // The play must not run out of time while the board is being worn in.
        GlobalValues::LimitTime = GlobalValues::Countdown = 1e6f;
        for (int i = 0; i < 110; ++i) {
            ASSERT_TRUE(h.settle(1200)) << "chain " << i;
            ASSERT_FALSE(GlobalValues::isPause || GlobalValues::isGameoverUI || GlobalValues::isWinUI) << "chain " << i << " " << GlobalValues::isPause << GlobalValues::isGameoverUI << GlobalValues::isWinUI << " " << GlobalValues::Countdown;
            ASSERT_EQ(BoardCheck::fault(), "") << "chain " << i;
            if (i % 4 == 3) {
                scribble(h);
                h.step(engine::Random::range(0, 20));
                scribble(h);
                continue;
            }
            const auto chain = Autoplayer::longestChain();
            ASSERT_FALSE(chain.empty());
            h.drag(chain, 2);
            ++chains;
        }
        ASSERT_TRUE(h.settle(1200));
        EXPECT_EQ(BoardCheck::fault(), "");
        EXPECT_GE(GlobalValues::Score, 0);
    }
    EXPECT_GE(chains, 400);
}

TEST(AutoplayerTest, PlaysThroughThePointerAndCountsItsChains) {
    PlayHarness h(17, 77);
    Autoplayer::install(h.eng);
    EXPECT_EQ(&Autoplayer::install(h.eng), h.eng.system<Autoplayer>()) << "installed once";
    h.step(60 * 25);
    ASSERT_NE(PlayReport::current(), nullptr);
    const PlayRecord& r = *PlayReport::current();
    EXPECT_EQ(r.level, 17);
    EXPECT_GE(r.chains, 5);
    EXPECT_GE(r.longestChain, 3);
    EXPECT_GT(GlobalValues::Score, 0);
    ASSERT_TRUE(h.settle(1200));
    EXPECT_EQ(BoardCheck::fault(), "");
}

TEST(AutoplayerTest, LeavesScenesItDoesNotKnowAlone) {
    PlayHarness h(1, 3);
    h.eng.registerScene(9, {"elsewhere"}, [](engine::Engine& e) { e.create("thing"); });
    Autoplayer::install(h.eng);
    h.eng.loadSceneNow("elsewhere");
    for (int i = 0; i < 120; ++i) {
        h.eng.frame(1.0f / 60);
        EXPECT_FALSE(h.eng.input().pointerDown() || h.eng.input().pointerHeld());
        h.eng.input().beginFrame();
    }
}
