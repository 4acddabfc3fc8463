/*
 * Sets tile state by hand on a board run by PlayHarness, steps frames and checks the outcome:
 * which cells a power flags, how columns close up and refill, and how the starting board is laid
 * out. The board lives in GlobalValues, shared with the game, so a value must be in place before
 * the step that uses it. Handles copied before a step let a test inspect cleared tiles or tell new
 * ones from old. Cells are (column, row), with row 0 at the bottom.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "../support/PlayHarness.h"
#include "board/BoardCheck.h"
#include "board/fruitSpawn.h"
#include "board/GlobalValues.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/Log.h"

using engine::ObjectRef;
using Cells = std::set<std::pair<int, int>>;

namespace {

// Cells of the tiles flagged for clearing, taken from handles captured before anything was removed.
Cells flagged(const std::vector<ObjectRef>& tiles) {
    Cells out;
    for (const auto& t : tiles)
        if (Fruit* f = Fruit::of(t); f && f->isDestroy) out.insert({int(f->positionMap.x), int(f->positionMap.y)});
    return out;
}

// The seven cells of one column or row, minus those in except: line(true, 3, {{3, 5}}) gives six
// cells of column 3.
Cells line(bool column, int at, Cells except = {}) {
    Cells out;
    for (int i = 0; i < 7; ++i) {
        std::pair<int, int> c = column ? std::pair{at, i} : std::pair{i, at};
        if (!except.count(c)) out.insert(c);
    }
    return out;
}

// tiles is a copy of FruitMap taken once the board is settled and painted. The game changes
// FruitMap as tiles are cleared and refilled, so flagged() needs this copy to look at the tiles
// that were there before.
struct Board : ::testing::Test {
    PlayHarness h{1, 21};
    std::vector<ObjectRef> tiles;
    void SetUp() override {
        ASSERT_TRUE(h.settle());
        PlayHarness::paintBoard(7);
        tiles = GlobalValues::FruitMap;
    }
    static Fruit& at(int c, int r) { return PlayHarness::fruit(PlayHarness::at(c, r)); }
};

}  // namespace

// Of the corner's three neighbours, (1, 1) is frozen and (0, 1) holds a power, so only (1, 0) is
// flagged besides the firing tile.
TEST_F(Board, PowerOneInACornerTakesOnlyPlainNeighbours) {
    at(1, 1).FruitPower = -1;
    at(0, 1).FruitPower = 2;
    at(0, 0).FruitPower = 1;
    at(0, 0).isDestroy = true;
    h.step();
    EXPECT_EQ(flagged(tiles), (Cells{{0, 0}, {1, 0}}));
}

TEST_F(Board, PowerTwoTakesItsColumnOrItsRowSparingSpecialTiles) {
    at(3, 5).FruitPower = -1;
    at(5, 3).FruitPower = 1;
    at(3, 3).FruitPower = 2;
    at(3, 3).isDestroy = true;
    h.step();
    const Cells got = flagged(tiles);
    const Cells column = line(true, 3, {{3, 5}}), row = line(false, 3, {{5, 3}});
    EXPECT_TRUE(got == column || got == row) << got.size() << " tiles flagged";
}

TEST(Powers, PowerTwoPicksColumnAndRowAlike) {
    int columns = 0, rows = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        PlayHarness h(1, seed);
        ASSERT_TRUE(h.settle());
        PlayHarness::paintBoard(7);
        auto tiles = GlobalValues::FruitMap;
        Fruit& f = PlayHarness::fruit(PlayHarness::at(2, 4));
        f.FruitPower = 2;
        f.isDestroy = true;
        h.step();
        const Cells got = flagged(tiles);
        columns += got == line(true, 2);
        rows += got == line(false, 4);
    }
    // Column 2 and row 4 share only (2, 4), so one result cannot match both; a sum of 12 means
    // every seed gave exactly one full line.
    EXPECT_EQ(columns + rows, 12);
    EXPECT_GT(columns, 0);
    EXPECT_GT(rows, 0);
}

TEST_F(Board, PowerThreeClearsTheWholeColumnAndThePlainRowAndSetsOffPowersInIt) {
    at(6, 2).FruitPower = -1;  // frozen, in the column: cleared and scored
    at(6, 4).FruitPower = 1;   // power, in the column: fires its block
    at(2, 6).FruitPower = -1;  // frozen, in the row: stays
    at(6, 6).FruitPower = 3;
    at(6, 6).isDestroy = true;
    GlobalValues::Score = 0;
    h.step(3);
    // The column gives 7 cells, the row adds 5 more without (2, 6) and the shared (6, 6), and the
    // block around (6, 4) adds 3 in column 5, its other side being off the board. That makes 15
    // cells and a score of 150.
    Cells want = line(true, 6);
    for (auto c : line(false, 6, {{2, 6}})) want.insert(c);
    for (auto c : Cells{{5, 3}, {5, 4}, {5, 5}}) want.insert(c);
    EXPECT_EQ(flagged(tiles), want);
    EXPECT_EQ(GlobalValues::Score, 10 * int(want.size())) << "every flagged tile scores its default 10, the frozen one too";
}

TEST_F(Board, RowShiftAndRefillHeights) {
    const ObjectRef top = PlayHarness::at(3, 6);
    for (int r : {1, 2, 3}) at(3, r).isDestroy = true;
    std::vector<ObjectRef> before = GlobalValues::FruitMap;
    std::vector<std::pair<float, float>> spawned;  // local y at spawn, row
    for (int i = 0; i < 30; ++i) {
        h.step();
        for (const auto& e : GlobalValues::FruitMap)
            if (std::find(before.begin(), before.end(), e) == before.end()) {
                spawned.push_back({e->localPosition.y, PlayHarness::fruit(e).positionMap.y});
                before.push_back(e);
            }
    }
    ASSERT_EQ(spawned.size(), 3u);
    // The three refills start 1.3 apart, from 6.5 up, and take rows 4 to 6, which the fall of the
    // tiles above the gap left free.
    EXPECT_FLOAT_EQ(spawned[0].first, 6.5f);
    EXPECT_FLOAT_EQ(spawned[1].first, 7.8f);
    EXPECT_FLOAT_EQ(spawned[2].first, 9.1f);
    EXPECT_EQ(spawned[0].second, 4);
    EXPECT_EQ(spawned[1].second, 5);
    EXPECT_EQ(spawned[2].second, 6);
    EXPECT_EQ(PlayHarness::fruit(top).positionMap.y, 3) << "the tile above all three lost three rows";
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(BoardCheck::fault(), "");
}

TEST_F(Board, RefillsOfDifferentColumnsGoInQueueOrderAndCountTheirOwnHeights) {
    std::vector<ObjectRef> before = GlobalValues::FruitMap;
    at(5, 2).isDestroy = true;
    h.step();
    at(0, 0).isDestroy = true;
    at(0, 3).isDestroy = true;
    std::vector<std::pair<int, float>> spawned;  // column, local y
    for (int i = 0; i < 30; ++i) {
        h.step();
        for (const auto& e : GlobalValues::FruitMap)
            if (std::find(before.begin(), before.end(), e) == before.end()) {
                spawned.push_back({int(PlayHarness::fruit(e).positionMap.x), e->localPosition.y});
                before.push_back(e);
            }
    }
    // Column 5 was cleared a frame earlier, so its refill comes first. Column 0 starts again at
    // 6.5 instead of carrying on from column 5's height.
    EXPECT_EQ(spawned, (std::vector<std::pair<int, float>>{{5, 6.5f}, {0, 6.5f}, {0, 7.8f}}));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(BoardCheck::fault(), "");
}

TEST(BoardLayout, LogsEveryKindDrawAndPlacesTheLevelsSpecialTiles) {
    // The capture must exist before the harness, whose construction lays out the board and logs
    // the draws.
    engine::Log::Capture log;
    PlayHarness h(17, 4);
    size_t draws = 0;
    for (const auto& l : log.lines()) {
        if (l.rfind("temp is: ", 0) != 0) continue;
        ++draws;
        ASSERT_EQ(l.size(), 10u) << l;
        EXPECT_TRUE(l[9] >= '0' && l[9] <= '4') << l;
    }
    EXPECT_EQ(draws, 49u);
    int frozen = 0, p1 = 0, p2 = 0;
    for (const auto& e : GlobalValues::FruitMap) {
        const Fruit& f = PlayHarness::fruit(e);
        frozen += f.FruitPower == -1;
        p1 += f.FruitPower == 1;
        p2 += f.FruitPower == 2;
        EXPECT_NE(std::find(GlobalValues::FruitCollect.begin(), GlobalValues::FruitCollect.end(), f.type), GlobalValues::FruitCollect.end());
    }
    EXPECT_EQ(frozen, GlobalValues::FreezeFruit);
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 3);
    EXPECT_EQ(GlobalValues::FruitMap.size(), 49u);
}

TEST(BoardLayout, SpecialCountsBeyondTheGridMarkEveryTileAndStop) {
    // With false the board is not laid out until the first step, so the counts set below take
    // effect. The 45 frozen tiles leave 49 - 45 = 4 for the nine power tiles asked for.
    PlayHarness h(1, 4, false);
    GlobalValues::FreezeFruit = 45;
    GlobalValues::TypePower1 = 9;
    h.step();
    int frozen = 0, p1 = 0;
    for (const auto& e : GlobalValues::FruitMap) {
        frozen += PlayHarness::fruit(e).FruitPower == -1;
        p1 += PlayHarness::fruit(e).FruitPower == 1;
    }
    EXPECT_EQ(frozen, 45);
    EXPECT_EQ(p1, 4);
    // These globals outlive the harness, so they are put back to 0 for the tests that follow.
    GlobalValues::FreezeFruit = GlobalValues::TypePower1 = 0;
}

TEST(BoardLayout, BonusWithNoTileToTakeThePowerStillPays) {
    PlayHarness h(1, 5);
    ASSERT_TRUE(h.settle());
    for (const auto& e : GlobalValues::FruitMap) {
        PlayHarness::fruit(e).type = 7;
        PlayHarness::fruit(e).FruitPower = -1;
    }
    // Six is the shortest chain that earns a power. Its tiles are made plain only after the whole
    // board is frozen, so every tile outside the chain stays frozen and cannot take the power.
    const auto chain = PlayHarness::snake(6);
    for (const auto& t : chain) {
        PlayHarness::fruit(t).type = 1;
        PlayHarness::fruit(t).FruitPower = 0;
    }
    h.drag(chain);
    h.step(30);
    EXPECT_EQ(GlobalValues::Score, 220);
}

TEST(BoardLayout, AnUnknownKindIsFoldedOntoTheSevenPictures) {
    GlobalValues::Maps = nullptr;
    PlayHarness h(1, 5, false);
    GlobalValues::FruitCollect = {1, 2, 3, 4, 8};
    h.step();
    for (const auto& e : GlobalValues::FruitMap) {
        const int k = PlayHarness::fruit(e).type;
        EXPECT_TRUE(k >= 1 && k <= 7) << k;
    }
}
