/*
 * Checks the table that ties each tile power to the chain length that earns it and to its effect
 * and sound slots, then checks that a tile of the play scene has the matching objects in those
 * slots. The first two tests need only the table. The last starts a PlayHarness, because the slots
 * are indices into lists held by a Fruit.
 */
#include <gtest/gtest.h>

#include <set>

#include "../support/PlayHarness.h"
#include "board/TilePower.h"
#include "board/GlobalValues.h"
#include "platform/core/SceneObject.h"

TEST(TilePowers, ChainLengthAwardsThePowerOfTheLongestRuleItReaches) {
    struct Case {
        int length;
        int32_t power;
    };
    // The lengths sit on both sides of each step: 5 and 6, 9 and 10, 14 and 15. 49 is the whole
    // board in one chain.
    const Case cases[] = {{.length = 2, .power = TilePower::Plain},  {.length = 5, .power = TilePower::Plain},
                          {.length = 6, .power = TilePower::Block},  {.length = 9, .power = TilePower::Block},
                          {.length = 10, .power = TilePower::Line},  {.length = 14, .power = TilePower::Line},
                          {.length = 15, .power = TilePower::Cross}, {.length = 49, .power = TilePower::Cross}};
    for (const Case& c : cases) EXPECT_EQ(TilePower::awardFor(c.length), c.power) << "chain of " << c.length;
}

TEST(TilePowers, OnlyPowersHaveRowsAndNoTwoShareASlot) {
    EXPECT_EQ(TilePower::find(TilePower::Plain), nullptr);
    EXPECT_EQ(TilePower::find(TilePower::Frozen), nullptr);
    // Starts with the slots used for looks and thawing, so a power reusing one of them fails to
    // insert, just as two powers sharing a slot would. Sounds index a separate list and get their
    // own set.
    std::set<size_t> effects{TilePower::FrozenLookSlot, TilePower::SelectedLookSlot, TilePower::FrozenSelectedLookSlot,
                             TilePower::ThawEffectSlot};
    std::set<size_t> sounds;
    for (const TilePower& p : TilePower::all()) {
        EXPECT_EQ(TilePower::find(p.power), &p);
        EXPECT_GT(p.power, TilePower::Plain);
        EXPECT_TRUE(effects.insert(p.effectSlot).second) << "power " << p.power;
        EXPECT_TRUE(sounds.insert(p.soundSlot).second) << "power " << p.power;
        EXPECT_NE(p.fire, nullptr);
    }
}

// The play scene's tile carries each power's mark and clearing sound where its row says.
TEST(TilePowers, TheTileTemplateHoldsEachPowersEffectAndSound) {
    PlayHarness h(1, 3);
    const Fruit& f = PlayHarness::fruit(GlobalValues::FruitMap.at(0));
    for (const TilePower& p : TilePower::all()) {
        const std::string n = std::to_string(p.power);
        // The slot is checked against the list size first, as operator[] does not check it. Power
        // 1 must find power1effect here and sound_power1 below.
        ASSERT_LT(p.effectSlot, f.FruitPowerEffect.size());
        const engine::SceneObject* effect = f.FruitPowerEffect[p.effectSlot].get();
        ASSERT_NE(effect, nullptr) << "power " << n;
        EXPECT_EQ(effect->name(), "power" + n + "effect");
        ASSERT_LT(p.soundSlot, f.soundeff.size());
        const engine::SceneObject* sound = f.soundeff[p.soundSlot].get();
        ASSERT_NE(sound, nullptr) << "power " << n;
        EXPECT_EQ(sound->name(), "sound_power" + n);
    }
    const engine::SceneObject* thaw = f.FruitPowerEffect.at(TilePower::ThawEffectSlot).get();
    ASSERT_NE(thaw, nullptr);
    EXPECT_EQ(thaw->name(), "thaweffect");
}
