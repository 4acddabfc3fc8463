// The autoplayer's skills: what each sees of the board, how long a chain it settles for, and what
// that does to a level played through the pointer.
#include <gtest/gtest.h>

#include <set>

#include "../support/PlayHarness.h"
#include "levels/PlayReport.h"
#include "play/AutoplaySkill.h"
#include "play/Autoplayer.h"
#include "board/GlobalValues.h"

TEST(AutoplaySkill, NamesAndFigures) {
    const std::pair<const char*, bool> names[] = {{"novice", true}, {"casual", true}, {"expert", true},
                                                  {"Expert", false}, {"", false}, {"pro", false}};
    // Names are matched exactly: a capital letter or an empty name finds no skill.
    for (auto [name, known] : names) EXPECT_EQ(AutoplaySkill::named(name).has_value(), known) << name;
    const AutoplaySkill n = AutoplaySkill::novice(), c = AutoplaySkill::casual(), x = AutoplaySkill::expert();
    EXPECT_TRUE(x.isExpert());
    EXPECT_FALSE(c.isExpert());
    EXPECT_FALSE(n.isExpert());
    // Each step down reacts and drags slower, sees less, slips more and settles for shorter chains.
    EXPECT_GT(n.reactionSeconds, c.reactionSeconds);
    EXPECT_GT(n.dragSecondsPerTile, c.dragSecondsPerTile);
    EXPECT_GT(c.dragSecondsPerTile, x.dragSecondsPerTile);
    // Compares the number of cells in view, columns times rows, so the shape of the view does not
    // matter.
    EXPECT_LT(n.viewColumns * n.viewRows, c.viewColumns * c.viewRows);
    EXPECT_GT(n.mistakeRate, c.mistakeRate);
    EXPECT_LT(n.longestWanted, c.longestWanted);
}

TEST(AutoplaySkill, ChainSearchKeepsToTheCellsSeenAndTheLengthWanted) {
    PlayHarness h(1, 5);
    ASSERT_TRUE(h.settle());
    // With the board painted in one kind, chain length is limited by the view and the wanted
    // length alone.
    PlayHarness::paintBoard(3);
    // Columns 2..3, rows 1..3 in view: six cells of one kind.
    std::vector<bool> visible(49, false);
    std::set<int> seen;
    for (int c = 2; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r) visible[size_t(c * 7 + r)] = true, seen.insert(c * 7 + r);
    // Turns a chain into the same cell numbers. Being a set, it drops the order, and a cell used
    // twice would make it smaller than the chain.
    const auto cells = [](const std::vector<engine::ObjectRef>& chain) {
        std::set<int> out;
        for (const auto& t : chain) out.insert(int(Fruit::of(t)->positionMap.x) * 7 + int(Fruit::of(t)->positionMap.y));
        return out;
    };
    // A limit of 49 is the whole board, so only the view holds this search back.
    const auto all = Autoplayer::longestChainWithin(visible, 49);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(cells(all), seen);
    // Four of the six cells are wanted. Which four is left open, as long as all of them were in
    // view.
    const auto four = Autoplayer::longestChainWithin(visible, 4);
    EXPECT_EQ(four.size(), 4u);
    for (int cell : cells(four)) EXPECT_TRUE(seen.count(cell)) << cell;
    // Without a view or a limit the search takes in every cell.
    EXPECT_EQ(Autoplayer::longestChain().size(), 49u);
}

TEST(AutoplaySkill, LowerSkillsPlayShorterChainsAndScoreLess) {
    struct Result {
        int score, chains, longest;
    };
    auto play = [](const AutoplaySkill& skill) {
        PlayHarness h(4, 9);
        Autoplayer::install(h.eng).setSkill(skill, 9);
        h.step(60 * 40);
        const PlayRecord& r = *PlayReport::current();
        return Result{GlobalValues::Score, r.chains, r.longestChain};
    };
    const Result novice = play(AutoplaySkill::novice()), casual = play(AutoplaySkill::casual()),
                 expert = play(AutoplaySkill::expert());
    EXPECT_GT(novice.chains, 5);
    // Only a chain spotted now and then goes past the length wanted; without those none does.
    AutoplaySkill strict = AutoplaySkill::novice();
    strict.longSpotRate = 0;
    EXPECT_LE(play(strict).longest, strict.longestWanted);
    EXPECT_LE(casual.longest, AutoplaySkill::casual().longestWanted);
    EXPECT_GT(expert.longest, AutoplaySkill::casual().longestWanted);
    EXPECT_LT(novice.score, casual.score);
    EXPECT_LT(casual.score, expert.score);
    // The same seed plays the same game.
    const Result again = play(AutoplaySkill::novice());
    EXPECT_EQ(again.score, novice.score);
    EXPECT_EQ(again.chains, novice.chains);
}
