/*
 * Drives a play scene frame by frame through the harness and reads the result from the shared
 * GlobalValues state. The first test writes a score, steps once and checks the HUD's text, colour
 * and outline. The second checks the values present before the first step, then what that step
 * resets. Order matters, since written values only show in the HUD or get reset on the following
 * step.
 */
#include <gtest/gtest.h>

#include "../support/PlayHarness.h"
#include "board/GlobalValues.h"
#include "play/NumberShow.h"
#include "platform/core/SceneObject.h"

TEST(Hud, LabelsAndTheScoreColourFollowTheTarget) {
    PlayHarness h(12, 2);
    auto* hud = h.eng.findBehaviour<NumberShow>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->levelText && hud->targetText && hud->scoreText && hud->cmp);
    EXPECT_EQ(hud->levelText->text, "LEVEL\n12");
    EXPECT_EQ(hud->targetText->text, "TARGET\n2600");
    EXPECT_EQ(hud->scoreText->text, "SCORE\n0");
    const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    EXPECT_EQ(hud->scoreText->color, red);
    EXPECT_TRUE(hud->cmp->enabled());

    struct Step {
        int score;
        const char* text;
        engine::Color color;
        bool outline;
    };
    // With a target of 2600, 2599 stays red and outlined, while 2600 counts as met: green, no
    // outline. Dropping to 2590 must turn it back, so reaching the target once is not remembered.
    const Step steps[] = {{2599, "SCORE\n2599", red, true}, {2600, "SCORE\n2600", green, false}, {2590, "SCORE\n2590", red, true}};
    for (const Step& s : steps) {
        GlobalValues::Score = s.score;
        h.step();
        EXPECT_EQ(hud->scoreText->text, s.text);
        EXPECT_EQ(hud->scoreText->color, s.color) << s.score;
        EXPECT_EQ(hud->cmp->enabled(), s.outline) << s.score;
    }

    GlobalValues::Score = 0;
    GlobalValues::TargetScore = 0;
    h.step();
    EXPECT_EQ(hud->scoreText->color, green) << "a target of 0 is met from the start";
}

TEST(PlayState, StartStepResetsOnePlayAndCreationReadsTheRecord) {
    PlayHarness h(17, 3, false);
    // The list is indexed from zero, so level 17 is entry 16.
    const Map& m = *(*GlobalValues::Maps)[16];
    EXPECT_EQ(GlobalValues::TargetScore, m.TargetScore);
    EXPECT_EQ(GlobalValues::LimitTime, m.LimitTime);
    EXPECT_EQ(GlobalValues::FruitCollect, m.Fruits);
    EXPECT_EQ(GlobalValues::FreezeFruit, m.Freeze);
    EXPECT_EQ(GlobalValues::TypePower1, 1);
    EXPECT_EQ(GlobalValues::TypePower2, 3);
    EXPECT_EQ(GlobalValues::TypePower3, 0);
    // Dirtied on purpose after creation: without these values, a zero score or a false flag below
    // could simply be left over rather than reset.
    GlobalValues::Score = 99;
    GlobalValues::isPause = GlobalValues::isWinUI = GlobalValues::isGameoverUI = true;
    h.step();
    EXPECT_EQ(GlobalValues::Score, 0);
    EXPECT_NEAR(GlobalValues::Countdown, m.LimitTime, 0.05f) << "reset to the limit (the level timer may already tick)";
    EXPECT_FALSE(GlobalValues::isPause || GlobalValues::isWinUI || GlobalValues::isGameoverUI);
    EXPECT_TRUE(GlobalValues::cdstart) << "the play scene opens the board once the play state has reset it";

    // A missing level keeps what the state held.
    GlobalValues::setMapinf(301);
    EXPECT_EQ(GlobalValues::TargetScore, m.TargetScore);
}
