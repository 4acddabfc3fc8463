// After 5 s without a press one long clearing chain is shown, linked and breathing, until the next
// press; never while paused or under a panel.
#include <set>

#include "../support/GameFixture.h"
#include "../support/PlayHarness.h"
#include "play/Autoplayer.h"
#include "flow/IdleHint.h"
#include "flow/touchSceen.h"
#include "platform/render/SpriteDisplay.h"

namespace {

struct IdleHintTest : GameFixture {
    IdleHint* hint = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        Settings::current().adFillRate = 0;
        Settings::current().videoAdFillRate = 0;
        startLevel(2, 200, 100000);
        stepSeconds(3);  // the board has settled; these seconds count as idle too
        hint = eng.findBehaviour<IdleHint>();
        ASSERT_NE(hint, nullptr);
        // A press resets the idle clock.
        eng.input().scriptDown({5, 300});
        step();
        eng.input().scriptUp();
        step();
    }
    float sizeOf(engine::ObjectRef t) { return t->get<engine::SpriteDisplay>()->size.x; }
};

}  // namespace

TEST_F(IdleHintTest, PulsesOneLongClearingChainAfterFiveIdleSecondsUntilThePress) {
    stepSeconds(4.9f);
    EXPECT_TRUE(hint->hinted().empty());
    stepSeconds(0.2f);
    const auto chain = hint->hinted();
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain.size(), Autoplayer::longestChain().size());
    std::set<int> kinds;
    for (size_t i = 0; i < chain.size(); ++i) {
        kinds.insert(PlayHarness::fruit(chain[i]).type);
        if (i > 0) {
            EXPECT_TRUE(touchSceen::distanceCheck(chain[i - 1], chain[i]));
        }
    }
    EXPECT_EQ(kinds.size(), 1u);
    const float rest = 0.7f;  // the tile picture's own size
    float biggest = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        biggest = std::max(biggest, sizeOf(chain[0]));
    }
    EXPECT_GT(biggest, rest * 1.08f);
    EXPECT_LE(biggest, rest * 1.13f);

    // Plain at a glance: the linked look along the whole chain, an outline on each tile and a link
    // between each pair, breathing between faint and clear.
    const auto glows = hint->glows();
    ASSERT_EQ(glows.size(), 2 * chain.size() - 1);
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(glows[i]->parent(), chain[i].get());
    for (size_t i = 1; i < chain.size(); ++i) {
        const engine::Vec3 p = glows[chain.size() + i - 1]->position(), a = chain[i - 1]->position(), b = chain[i]->position();
        EXPECT_NEAR(p.x, (a.x + b.x) / 2, 1e-3f);
        EXPECT_NEAR(p.y, (a.y + b.y) / 2, 1e-3f);
    }
    float faintest = 1, clearest = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        const float a = glows.back()->get<engine::SpriteDisplay>()->color.a;
        faintest = std::min(faintest, a), clearest = std::max(clearest, a);
    }
    EXPECT_LT(faintest, 0.45f);
    EXPECT_GT(clearest, 0.8f);
    EXPECT_TRUE(GlobalValues::Lines.empty()) << "not a drag's lines";

    eng.input().scriptDown({5, 300});  // a press anywhere ends it
    step();
    EXPECT_TRUE(hint->hinted().empty());
    step();
    for (const auto& g : glows) EXPECT_FALSE(g) << "the outlines and links go with it";
    for (const auto& t : chain) EXPECT_FLOAT_EQ(sizeOf(t), rest);
    eng.input().scriptUp();
    stepSeconds(4.5f);
    EXPECT_TRUE(hint->hinted().empty()) << "the idle clock starts again at the press";
}

TEST_F(IdleHintTest, NoneWhilePausedOrUnderAPanel) {
    struct {
        const char* name;
        const char* panel;  // shown over the board; null: the pause button
    } cases[] = {{"paused", nullptr}, {"notice", "InteractionUI"}, {"rate prompt", "RateMeWindow"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        if (c.panel) findAny(c.panel)->setActive(true);
        else eng.findBehaviour<touchSceen>()->pauseButton();
        stepSeconds(8);
        EXPECT_TRUE(hint->hinted().empty());
        if (c.panel) {
            findAny(c.panel)->setActive(false);
        } else {
            click("ResumeButton");
            stepSeconds(0.5f);
        }
        ASSERT_FALSE(GlobalValues::isPause);
        stepSeconds(5.1f);
        EXPECT_FALSE(hint->hinted().empty()) << "and back once the board is in view again";
        eng.input().scriptDown({5, 300});
        step();
        eng.input().scriptUp();
        step();
    }
}

// With reduced motion the hinted tiles keep their size; the outlines' breathing alone shows the hint.
TEST_F(IdleHintTest, WithReducedMotionTheTilesKeepTheirSizeAndOnlyTheGlowBreathes) {
    prefs.setInt(PlayerInfo::REDUCED_MOTION_KEY, 1);
    stepSeconds(5.1f);
    const auto chain = hint->hinted();
    ASSERT_GE(chain.size(), 3u);
    float lowGlow = 1, highGlow = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        for (const engine::ObjectRef& t : chain) EXPECT_FLOAT_EQ(sizeOf(t), 0.7f);
        const float a = hint->glows()[0]->get<engine::SpriteDisplay>()->color.a;
        lowGlow = std::min(lowGlow, a);
        highGlow = std::max(highGlow, a);
    }
    EXPECT_GT(highGlow - lowGlow, 0.3f);
}
