/*
 * Plays chains on a live board through PlayHarness and checks what touchSceen and GlobalValues
 * make of them: score, cleared tiles, rewards, link lines, sounds and looks. A typical test
 * settles the board, paints it in one kind, gives the tiles of a path another kind, then drags or
 * presses and moves along it. The chain being built is held in the static FruitSelect and Lines,
 * which the tests read directly between moves. Scores and clearing are mostly read 40 steps later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../support/PlayHarness.h"
#include "board/PlayLayout.h"
#include "board/TilePower.h"
#include "board/GlobalValues.h"
#include "platform/render/SpriteDisplay.h"
#include "flow/touchSceen.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "scenes/SceneBasics.h"
#include "session/TraverseScreenScript.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"

using engine::ObjectRef;

namespace {

// One chain and its expected result. Fields with a default can be left out of the designated
// initialisers below, but those given must keep this order.
struct ChainCase {
    std::string name;
    int length;
    std::vector<std::pair<int, int>> specials = {};  // chain index, FruitPower
    int startScore;
    int endScore;
    int cleared;     // chain tiles gone from the board
    int bonusPower = 0;  // power given to one tile outside the chain, 0 for none
    bool isBonus = false;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

bool listed(ObjectRef t) { return std::find(GlobalValues::FruitMap.begin(), GlobalValues::FruitMap.end(), t) != GlobalValues::FruitMap.end(); }

// Counts the tiles on the board that are not in the chain and carry this power; membership goes by
// reference, not by cell or kind.
int outsideWithPower(const std::vector<ObjectRef>& chain, int power) {
    int n = 0;
    for (const auto& e : GlobalValues::FruitMap)
        if (std::find(chain.begin(), chain.end(), e) == chain.end() && PlayHarness::fruit(e).FruitPower == power) ++n;
    return n;
}

class ChainOutcome : public ::testing::TestWithParam<ChainCase> {};

}  // namespace

TEST_P(ChainOutcome, ScoresClearsAndRewards) {
    const ChainCase& c = GetParam();
    PlayHarness h(1, 11);
    ASSERT_TRUE(h.settle());
    // The whole board gets kind 7 and the path kind 1, so the tiles around the chain are of a
    // different kind.
    PlayHarness::paintBoard(7);
    const auto chain = PlayHarness::snake(c.length);
    for (const auto& t : chain) PlayHarness::fruit(t).type = 1;
    // The first number is a position in the chain, not a board cell: {1, -1} freezes the second
    // tile.
    for (auto [i, power] : c.specials) PlayHarness::fruit(chain[size_t(i)]).FruitPower = power;
    GlobalValues::Score = c.startScore;

    h.drag(chain);
    // Looked at right after the drag, before the 40 steps let the board change further. Without an
    // expected reward, no tile outside the chain may carry power 1, 2 or 3.
    if (c.bonusPower) EXPECT_EQ(outsideWithPower(chain, c.bonusPower), 1) << "exactly one tile outside the chain gets the power";
    else EXPECT_EQ(outsideWithPower(chain, 1) + outsideWithPower(chain, 2) + outsideWithPower(chain, 3), 0);
    EXPECT_EQ(GlobalValues::isBonus, c.isBonus);
    h.step(40);

    EXPECT_EQ(GlobalValues::Score, c.endScore);
    int gone = 0;
    // A tile counts as gone when its reference is empty or FruitMap no longer lists it; the order
    // of the two tests avoids looking up an empty reference.
    for (const auto& t : chain) gone += !t || !listed(t);
    EXPECT_EQ(gone, c.cleared);
    for (const auto& t : chain) {
        if (t && listed(t)) {
            EXPECT_FALSE(PlayHarness::fruit(t).isSelected) << "a tile left on the board is unselected";
        }
    }
    EXPECT_TRUE(GlobalValues::Lines.empty());
    EXPECT_TRUE(GlobalValues::FruitSelect.empty());
}

// The expected scores follow a pattern. Two plain tiles cost 10, but never take the score below 0.
// Chains of three and five earn 10 per cleared tile, so ThreeWithFrozen gains 20 for its two. Six
// and nine earn 20 per tile plus 100: 6 * 20 + 100 = 220. Ten and fifteen earn 20 per tile plus
// 200: 10 * 20 + 200 = 400. Two tiles with a power or frost among them change nothing.
INSTANTIATE_TEST_SUITE_P(
    Chains, ChainOutcome,
    ::testing::Values(
        ChainCase{.name = "Tap", .length = 1, .startScore = 1000, .endScore = 1000, .cleared = 0},
        ChainCase{.name = "TwoPlain", .length = 2, .startScore = 1000, .endScore = 990, .cleared = 2},
        ChainCase{.name = "TwoPlainNeverBelowZero", .length = 2, .startScore = 3, .endScore = 0, .cleared = 2},
        ChainCase{.name = "PlainAndPower", .length = 2, .specials = {{1, 1}}, .startScore = 1000, .endScore = 1000, .cleared = 0},
        ChainCase{.name = "TwoFrozen", .length = 2, .specials = {{0, -1}, {1, -1}}, .startScore = 1000, .endScore = 1000, .cleared = 0},
        ChainCase{.name = "ThreeWithFrozen", .length = 3, .specials = {{1, -1}}, .startScore = 1000, .endScore = 1020, .cleared = 2},
        ChainCase{.name = "Five", .length = 5, .startScore = 0, .endScore = 50, .cleared = 5},
        ChainCase{.name = "Six", .length = 6, .startScore = 0, .endScore = 220, .cleared = 6, .bonusPower = 1},
        ChainCase{.name = "Nine", .length = 9, .startScore = 0, .endScore = 280, .cleared = 9, .bonusPower = 1},
        ChainCase{.name = "Ten", .length = 10, .startScore = 0, .endScore = 400, .cleared = 10, .bonusPower = 2, .isBonus = true},
        ChainCase{.name = "Fifteen", .length = 15, .startScore = 0, .endScore = 500, .cleared = 15, .bonusPower = 3, .isBonus = true}),
    [](const auto& info) { return info.param.name; });

// The frozen tile sits in the middle, so the chain has to pass through it to reach three tiles.
// Afterwards it must still be on the board with its power back at 0.
TEST(ChainRules, FrozenTileInAClearedChainThawsAndStays) {
    PlayHarness h(1, 3);
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(7);
    const auto chain = PlayHarness::snake(3);
    for (const auto& t : chain) PlayHarness::fruit(t).type = 1;
    PlayHarness::fruit(chain[1]).FruitPower = -1;
    h.drag(chain);
    h.step(40);
    // Fatal, because the checks below reach into the tile and need it alive.
    ASSERT_TRUE(chain[1]);
    EXPECT_TRUE(listed(chain[1]));
    EXPECT_EQ(PlayHarness::fruit(chain[1]).FruitPower, 0);
    EXPECT_FALSE(PlayHarness::fruit(chain[1]).UnFreeze) << "the thaw effect was spawned";
    EXPECT_EQ(PlayHarness::fruit(chain[1]).Score, 10) << "a thawed tile is not scored";
}

TEST(ChainRules, BacktrackingWalksTheChainBackDown) {
    PlayHarness h(1, 5);
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(7);
    // The four cells form a two by two square, so each tile touches the other three. That lets D
    // step diagonally back to B without ending the drag.
    const ObjectRef a = PlayHarness::at(0, 0), b = PlayHarness::at(1, 0), c = PlayHarness::at(1, 1), d = PlayHarness::at(0, 1);
    for (ObjectRef t : {a, b, c, d}) PlayHarness::fruit(t).type = 1;
    auto* touch = h.eng.findBehaviour<touchSceen>();
    ASSERT_NE(touch, nullptr);

    h.press(a);
    h.moveTo(b);
    h.moveTo(c);
    EXPECT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a, b, c}));
    // Moving onto the second-to-last tile takes the last one off, along with its line. There is
    // one line fewer than there are tiles: two tiles leave one line, a single tile none.
    h.moveTo(b);
    EXPECT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a, b}));
    EXPECT_EQ(GlobalValues::Lines.size(), 1u);
    EXPECT_FALSE(PlayHarness::fruit(c).isSelected);
    h.moveTo(a);
    EXPECT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a}));
    EXPECT_TRUE(GlobalValues::Lines.empty());
    EXPECT_TRUE(PlayHarness::fruit(a).isSelected);

    // A-B-C-D, then onto B (a neighbour of D but not the second-to-last): nothing leaves, B is the anchor.
    h.moveTo(b);
    h.moveTo(c);
    h.moveTo(d);
    ASSERT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a, b, c, d}));
    h.moveTo(b);
    EXPECT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a, b, c, d}));
    EXPECT_EQ(touch->ObjStart, b);
    // C is second to last in A-B-C-D, so this move removes D even though the anchor had moved to
    // B.
    h.moveTo(c);
    EXPECT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a, b, c}));
    EXPECT_EQ(GlobalValues::Lines.size(), 2u);
    EXPECT_FALSE(PlayHarness::fruit(d).isSelected);

    // Another kind beside the anchor keeps the drag alive.
    PlayHarness::fruit(PlayHarness::at(2, 1)).type = 2;
    h.moveTo(PlayHarness::at(2, 1));
    EXPECT_TRUE(touch->isHold);
    EXPECT_EQ(GlobalValues::FruitSelect.size(), 3u);
    h.release();
    h.step(40);
    // A, B and C are left at release, at 10 each.
    EXPECT_EQ(GlobalValues::Score, 30);
}

TEST(ChainRules, FastSwipeTwoCellsAwayEndsTheDragAndClearsWhatWasBuilt) {
    PlayHarness h(1, 6);
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(7);
    // far lies two columns beyond c, with one cell skipped between them.
    const ObjectRef a = PlayHarness::at(0, 0), b = PlayHarness::at(1, 0), c = PlayHarness::at(2, 0), far = PlayHarness::at(4, 0);
    for (ObjectRef t : {a, b, c, far}) PlayHarness::fruit(t).type = 1;
    h.press(a);
    h.moveTo(b);
    h.moveTo(c);
    h.moveTo(far);  // the finger is still down
    EXPECT_FALSE(h.eng.findBehaviour<touchSceen>()->isHold);
    // The drag has already ended inside the move; it takes one more step for the chain to be
    // handed over and its tiles marked for destruction.
    h.step();
    EXPECT_TRUE(GlobalValues::FruitSelect.empty());
    EXPECT_TRUE(GlobalValues::Lines.empty());
    for (ObjectRef t : {a, b, c}) EXPECT_TRUE(PlayHarness::fruit(t).isDestroy);
    EXPECT_FALSE(PlayHarness::fruit(far).isSelected);

    // Dragging on without lifting the finger builds nothing new.
    h.moveTo(PlayHarness::at(5, 0));
    EXPECT_TRUE(GlobalValues::FruitSelect.empty());
    h.release();
    h.step(40);
    // Three tiles at 10 each: neither far nor the tile touched afterwards adds to the score.
    EXPECT_EQ(GlobalValues::Score, 30);
}

TEST(ChainRules, PressesBeforeTheCountdownAndOneFrameTapsSelectNothing) {
    PlayHarness h(1, 8);
    ASSERT_TRUE(h.settle());
    // One kind everywhere, so a and b would link if presses counted; a difference in kind can't be
    // why nothing is selected.
    PlayHarness::paintBoard(1);
    const ObjectRef a = PlayHarness::at(3, 3), b = PlayHarness::at(4, 3);

    // cdstart gates the touch handling: while it is false, a press and a drag leave the chain
    // empty.
    GlobalValues::cdstart = false;
    h.press(a);
    h.moveTo(b);
    EXPECT_TRUE(GlobalValues::FruitSelect.empty());
    EXPECT_FALSE(PlayHarness::fruit(a).isSelected);
    h.release();

    GlobalValues::cdstart = true;
    // Down and up are both scripted before the single step, so the game sees the whole tap within
    // one frame.
    h.eng.input().scriptDown(h.screenOf(a));
    h.eng.input().scriptUp();
    h.step();
    EXPECT_TRUE(GlobalValues::FruitSelect.empty());
    EXPECT_FALSE(PlayHarness::fruit(a).isSelected);

    // A press on empty space and a drag onto a tile starts the chain there.
    h.pressAt(h.screenOfWorld({0, 4.6f}));
    h.moveTo(a);
    EXPECT_EQ(GlobalValues::FruitSelect, (std::vector<ObjectRef>{a}));
    EXPECT_TRUE(PlayHarness::fruit(a).isSelected);
    // Lifting the finger from a chain of one only unselects the tile.
    h.release();
    EXPECT_FALSE(PlayHarness::fruit(a).isSelected);
}

TEST(ChainLines, AngleAndMidpointOfEveryDirection) {
    struct LineCase {
        // Column and row of the first tile, then of the second.
        int c1, r1, c2, r2;
        float angle;
    };
    // A link along a column is 0 degrees and one along a row is 90. Diagonals give -45 when column
    // and row change the same way and 45 when they change in opposite ways. Direction doesn't
    // matter: (2, 2) to (3, 3) and back are both -45.
    const LineCase cases[] = {{2, 2, 2, 3, 0}, {2, 2, 3, 2, 90}, {3, 2, 2, 3, 45}, {2, 2, 3, 3, -45}, {3, 3, 2, 2, -45}, {2, 3, 2, 2, 0}};
    PlayHarness h(1, 9);
    ASSERT_TRUE(h.settle());
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.c1) + "," + std::to_string(c.r1) + " -> " + std::to_string(c.c2) + "," + std::to_string(c.r2));
        // The harness is shared by all cases, so the board is repainted to clear the kind 1 tiles
        // left by the case before.
        PlayHarness::paintBoard(7);
        const ObjectRef a = PlayHarness::at(c.c1, c.r1), b = PlayHarness::at(c.c2, c.r2);
        PlayHarness::fruit(a).type = PlayHarness::fruit(b).type = 1;
        h.press(a);
        h.moveTo(b);
        ASSERT_EQ(GlobalValues::Lines.size(), 1u);
        engine::SceneObject* line = GlobalValues::Lines[0].get();
        ASSERT_NE(line, nullptr);
        EXPECT_FLOAT_EQ(line->rotation(), c.angle);
        // The line belongs halfway between its two tiles, at a fixed depth of 0.005 whatever
        // theirs is.
        const engine::Vec3 pa = a->position(), pb = b->position(), p = line->position();
        EXPECT_NEAR(p.x, (pa.x + pb.x) / 2, 1e-4);
        EXPECT_NEAR(p.y, (pa.y + pb.y) / 2, 1e-4);
        EXPECT_NEAR(p.z, 0.005f, 1e-6);
        // Back onto the first tile: the link goes again, nothing is cleared.
        h.moveTo(a);
        EXPECT_TRUE(GlobalValues::Lines.empty());
        // Only the first tile is left at this point, so the board stays complete for the next
        // case.
        h.release();
    }
}

// CheckFruitSelect answers true when a tile may still join, that is when no chain member has its
// cell. Once b is given a's cell it is refused although it is another object, and addFruit leaves
// the chain at one tile.
TEST(ChainRules, MembershipIsByCell) {
    PlayHarness h(1, 10);
    ASSERT_TRUE(h.settle());
    const ObjectRef a = PlayHarness::at(0, 0), b = PlayHarness::at(1, 1);
    GlobalValues::FruitSelect = {a};
    EXPECT_TRUE(GlobalValues::CheckFruitSelect(b));
    PlayHarness::fruit(b).positionMap = PlayHarness::fruit(a).positionMap;
    EXPECT_FALSE(GlobalValues::CheckFruitSelect(b));
    GlobalValues::addFruit(b);
    EXPECT_EQ(GlobalValues::FruitSelect.size(), 1u);
}

TEST(ChainSound, SelectClimbsAStepPerTileAndStartsOverWithTheNextChain) {
    // The steps of a major scale, capped two and a bit octaves up.
    const struct {
        size_t tiles;
        int semitones;
    } steps[] = {{0, 0}, {1, 0}, {2, 2}, {3, 4}, {4, 5}, {7, 11}, {8, 12}, {10, 16}, {11, 16}, {49, 16}};
    // A semitone is a factor of 2^(1/12), so eight tiles at 12 semitones double the pitch. From
    // ten tiles on it stays at 16 semitones, about 2.52, up to a full board of 49.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tiles);
        EXPECT_FLOAT_EQ(touchSceen::chainPitch(s.tiles), std::exp2(float(s.semitones) / 12.f));
    }

    PlayHarness h(1, 11);
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(7);
    const auto chain = PlayHarness::snake(5);
    for (const auto& t : chain) PlayHarness::fruit(t).type = 1;
    engine::SceneObject* touch = h.eng.find("touch");
    ASSERT_NE(touch, nullptr);
    auto* select = touch->get<engine::AudioSource>();
    ASSERT_NE(select, nullptr);
    std::vector<float> heard;
    h.press(chain[0]);
    // The pitch is read once the touch has been handled, for each tile in turn, so heard[i]
    // belongs to a chain of i + 1 tiles.
    h.step(2);
    heard.push_back(select->pitch);
    for (size_t i = 1; i < chain.size(); ++i) {
        h.moveTo(chain[i]);
        h.step(2);
        heard.push_back(select->pitch);
    }
    h.release();
    // Lets the first chain finish before the next one is laid out on the board.
    h.step(40);
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_FLOAT_EQ(heard[i], touchSceen::chainPitch(i + 1)) << "tile " << i;

    const auto next = PlayHarness::snake(3, 4);
    for (const auto& t : next) PlayHarness::fruit(t).type = 2;
    h.press(next[0]);
    h.step(2);
    EXPECT_FLOAT_EQ(select->pitch, 1.0f) << "a new chain starts at the base pitch";
    h.release();
}

// Every sound a chain makes, from the first touch to the tiles it clears and thaws, sits between the
// speakers where its tiles lie: left for the first column, right for the last.
TEST(ChainSound, TileSoundsArePlacedByTheirColumn) {
    EXPECT_FLOAT_EQ(PlayLayout::columnPan(0), -PlayLayout::edgePan);
    EXPECT_FLOAT_EQ(PlayLayout::columnPan(3), 0);
    EXPECT_FLOAT_EQ(PlayLayout::columnPan(6), PlayLayout::edgePan);
    EXPECT_LT(PlayLayout::columnPan(1), PlayLayout::columnPan(2));
    for (int column : {0, 2, 6}) {
        SCOPED_TRACE(column);
        PlayHarness h(1, 11);
        // The recording device goes in before the board settles, and its list is emptied just
        // before the drag, so only sounds from the drag onwards are examined.
        engine::AudioDevice& audio = h.eng.setAudio(std::make_unique<engine::AudioDevice>());
        audio.setRecording(true);
        ASSERT_TRUE(h.settle());
        PlayHarness::paintBoard(7);
        std::vector<ObjectRef> chain;
        // The chain runs straight up one column, so a single pan value is right for all its tiles.
        for (int row = 0; row < 4; ++row) chain.push_back(PlayHarness::at(column, row));
        for (const auto& t : chain) PlayHarness::fruit(t).type = 1;
        // The powered and the frozen tile are there so that the power1 and thaw clips are played
        // as well as select and chain.
        PlayHarness::fruit(chain[2]).FruitPower = TilePower::Block;
        PlayHarness::fruit(chain[3]).FruitPower = TilePower::Frozen;
        audio.clearPlayed();
        h.drag(chain);
        h.step(30);
        for (const std::string clip : {"select", "chain", "thaw", "power1"}) {
            int heard = 0;
            for (const engine::PlayedSound& p : audio.played())
                if (p.name == clip) {
                    ++heard;
                    EXPECT_FLOAT_EQ(p.pan, PlayLayout::columnPan(float(column))) << clip;
                }
            // Without this, a clip that was never played would pass, as the pan check above would
            // have nothing to look at.
            EXPECT_GE(heard, 1) << clip << " not heard";
        }
    }
}

TEST(PlayMusic, ThemesTakeTurnsEveryFewLevels) {
    // Asked before a player is built here. Level 7 lies between 5 and 8, which both give theme 2
    // once there is one, so the answer 1 shows the fallback at work.
    EXPECT_EQ(touchSceen::playTheme(7), 1u) << "without a music player, the first play theme";
    PlayHarness h(1, 11);
    buildMusicPlayer(h.eng);  // the one the menu would have brought
    h.step();
    ASSERT_NE(TraverseScreenScript::traverScreen.get(), nullptr);
    ASSERT_EQ(TraverseScreenScript::traverScreen->musicClips.size(), 3u);
    const struct {
        int level;
        size_t theme;
    } cases[] = {{1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 1}, {297, 1}, {300, 1}, {0, 1}};
    // The theme changes after every four levels: 1 to 4 play theme 1, 5 to 8 theme 2, and 9 starts
    // theme 1 again. By the same count 297 to 300 form one block with theme 1. Level 0 gives theme
    // 1 too.
    for (const auto& c : cases) EXPECT_EQ(touchSceen::playTheme(c.level), c.theme) << "level " << c.level;
}

// What a tile shows follows its selection and its frost from frame to frame: the outline while it is
// in the chain, the plain picture again once it leaves, the frozen looks for a frozen tile.
TEST(ChainRules, ATilesLookFollowsTheChain) {
    PlayHarness h(1, 5);
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(7);
    const ObjectRef a = PlayHarness::at(0, 0), b = PlayHarness::at(1, 0), c = PlayHarness::at(2, 0);
    for (ObjectRef t : {a, b, c}) PlayHarness::fruit(t).type = 1;
    PlayHarness::fruit(c).FruitPower = TilePower::Frozen;
    auto shown = [](ObjectRef t, size_t slot) { return PlayHarness::fruit(t).FruitPowerEffect[slot]->activeSelf(); };
    auto plain = [](ObjectRef t) { return t->get<engine::SpriteDisplay>()->enabled(); };
    // The four looks are checked together because they depend on each other. Frost is laid over
    // the plain picture at rest, but in the chain the frozen-selected look replaces both, just as
    // the outline replaces the plain picture of an ordinary tile.
    struct Look {
        bool plain, selected, frozen, frozenSelected;
    };
    auto looks = [&](ObjectRef t) {
        return Look{plain(t), shown(t, TilePower::SelectedLookSlot), shown(t, TilePower::FrozenLookSlot),
                    shown(t, TilePower::FrozenSelectedLookSlot)};
    };
    auto expect = [&](ObjectRef t, Look want, const char* when) {
        const Look got = looks(t);
        EXPECT_EQ(got.plain, want.plain) << when;
        EXPECT_EQ(got.selected, want.selected) << when;
        EXPECT_EQ(got.frozen, want.frozen) << when;
        EXPECT_EQ(got.frozenSelected, want.frozenSelected) << when;
    };
    // Looks are brought up to date as frames run, so a step comes before each round of checks.
    h.step();
    expect(a, {true, false, false, false}, "a at rest");
    expect(c, {true, false, true, false}, "c frozen at rest");

    h.press(a);
    h.moveTo(b);
    h.moveTo(c);
    h.step();
    expect(a, {false, true, false, false}, "a in the chain");
    expect(c, {false, false, false, true}, "c frozen in the chain");
    h.moveTo(b);
    h.step();
    expect(c, {true, false, true, false}, "c left the chain");
    expect(b, {false, true, false, false}, "b still in the chain");
    h.moveTo(a);
    h.step();
    expect(b, {true, false, false, false}, "b left the chain");
    // The chain is down to a alone, so the release clears nothing and a is still there to be
    // looked at.
    h.release();
    h.step();
    expect(a, {true, false, false, false}, "a after the release");
}

// A press lands on the tile drawn under the finger, also while tiles fall: where a falling tile was
// drawn, not where this frame's physics has moved it since, and anywhere over its face.
TEST(ChainRules, APressOnAFallingTileStartsAChainAtIt) {
    PlayHarness h(1, 8);
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(1);
    // Clearing three tiles of column 3 sets the rest of that column falling.
    h.drag({PlayHarness::at(3, 0), PlayHarness::at(3, 1), PlayHarness::at(3, 2)});
    const float offsets[] = {0.28f, 0.f, -0.28f};  // near the top edge, the centre, near the bottom edge
    int tries = 0;
    for (int f = 0; f < 60; ++f) {
        std::vector<ObjectRef> falling;
        const float boardTop = PlayLayout::boardY + 7 * PlayLayout::tileSize - 0.3f;  // refills above it are not seen
        // Only tiles that are on the move downwards, not being destroyed and within sight qualify;
        // a tile at rest would prove nothing here.
        for (const auto& e : GlobalValues::FruitMap)
            if (Fruit& t = PlayHarness::fruit(e); t.positionMap.x == 3 && t.speed < -1 && !t.isDestroy && e->position().y < boardTop)
                falling.push_back(e);
        if (falling.empty()) {
            h.step();
            continue;
        }
        // Tile and offset both change with the frame number, so the presses are spread over
        // different tiles and parts of their faces.
        const ObjectRef t = falling[size_t(f) % falling.size()];
        // Read before the press, since the tile may move on while the press is handled.
        const engine::Vec3 drawn = t->position();
        const float dy = offsets[size_t(f) % 3];
        h.pressAt(h.screenOfWorld({drawn.x, drawn.y + dy}));
        ++tries;
        EXPECT_EQ(GlobalValues::FruitSelect, std::vector<ObjectRef>{t}) << "frame " << f << ", " << dy << " off its centre";
        // A chain of one clears nothing, so the fall goes on and the next press starts from an
        // empty chain.
        h.release();
    }
    // Guards against passing with hardly any tile caught in the fall, since frames without one are
    // skipped.
    EXPECT_GE(tries, 15);
}
