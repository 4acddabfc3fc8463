// Panels come in with a short eased fade and growth, without holding back a press, and a panel that
// opens with its scene stands at once.
#include "../support/GameFixture.h"
#include "platform/ui/UiRect.h"
#include "flow/IngameTutorial.h"
#include "platform/ui/UiSystem.h"
#include "session/ReducedMotion.h"
#include "shell/PanelMotion.h"

namespace {

struct PanelMotionTest : GameFixture {
    engine::SceneObject* tutorial() { return findAny("TutorialPanel"); }
    float alpha() { return tutorial()->get<engine::UiRect>()->alpha; }
    float cardScale() { return tutorial()->findChild("TutorialPanelPanel")->localScale.x; }
};

}  // namespace

TEST_F(PanelMotionTest, OpensEasedInAFifthOfASecondAndTakesPressesAtOnce) {
    eng.loadSceneNow("welcome");
    stepSeconds(4);
    click("HelpButton");
    step();
    EXPECT_GT(alpha(), 0);
    EXPECT_LT(alpha(), 0.6f);
    EXPECT_LT(cardScale(), 0.97f);
    EXPECT_GE(cardScale(), 0.9f);
    click("NextButton");  // on its way in, the panel already answers
    step();
    EXPECT_EQ(tutorial()->get<IngameTutorial>()->page(), 1);
    float last = alpha();
    for (int i = 0; i < 12; ++i) {
        step();
        EXPECT_GE(alpha(), last) << "it only ever comes in";
        last = alpha();
    }
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_FLOAT_EQ(cardScale(), 1);

    tutorial()->setActive(false);
    step();
    click("HelpButton");
    step();
    EXPECT_LT(alpha(), 0.6f) << "and again at every opening";
}

TEST_F(PanelMotionTest, APanelUpWithItsSceneStandsWhole) {
    prefs.setInt(PlayerInfo::TUTORIAL_KEY, 1);
    startLevel(1, 60, 1000);
    ASSERT_TRUE(tutorial()->activeInHierarchy());
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_FLOAT_EQ(cardScale(), 1);
}

TEST_F(PanelMotionTest, AClosedPanelLeavesAPictureThatShrinksUnlessMotionIsReduced) {
    eng.loadSceneNow("welcome");
    stepSeconds(4);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        click("HelpButton");
        stepSeconds(0.5f);
        // The switch may change while the panel is up: what counts is how it is when the panel goes.
        ReducedMotion::choose(eng, reduced);
        tutorial()->setActive(false);
        step();
        EXPECT_FLOAT_EQ(tutorial()->get<engine::UiRect>()->fadeOutSeconds, 0.2f);
        EXPECT_FLOAT_EQ(tutorial()->findChild("TutorialPanelPanel")->get<engine::UiRect>()->fadeOutScale,
                        reduced ? 1.f : 0.9f);
        ASSERT_EQ(engine::UiSystem::of(eng).closing().size(), 1u);
        EXPECT_TRUE(engine::UiSystem::of(eng).closing()[0].root == tutorial()->ref());
        stepSeconds(0.25f);
        EXPECT_TRUE(engine::UiSystem::of(eng).closing().empty());
    }
}
