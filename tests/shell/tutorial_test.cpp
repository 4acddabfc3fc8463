/*
 * Checks the two tutorial panels: the paged one, with its previous, next and play buttons, and the
 * rules panel that fills five texts at once. Showing either sets the global pause flag and, where
 * a level flow is registered, raises its blocking layer; hiding the last open one takes both back.
 * The tests call the button functions directly and read page, text and button state after a frame,
 * except where the point is that no frame has run yet. The pause flag and the level flow pointer
 * are static, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include "flow/GameOver.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "board/GlobalValues.h"
#include "flow/IngameTutorial.h"
#include "session/ProductInfo.h"
#include "flow/TutorialText.h"

using namespace engine;

namespace {

struct TutorialTest : ::testing::Test {
    Engine eng;
    SceneObject* panel = nullptr;
    IngameTutorial* tut = nullptr;
    UiButton *prev = nullptr, *next = nullptr, *play = nullptr;
    UiText* text = nullptr;

    // Puts the panel together while it is hidden, so that showing it finds the pages, buttons and
    // text already set. The frame at the end lets the first page settle before a test looks at it.
    void build(int pages) {
        panel = &eng.create("Tutorial");
        panel->setActive(false);
        auto button = [&](const char* name) { return &eng.create(name, panel).add<UiButton>(); };
        prev = button("Prev");
        next = button("Next");
        play = button("Play");
        text = &eng.create("Text", panel).add<UiText>();
        tut = &panel->add<IngameTutorial>();
        for (int i = 0; i < pages; ++i) {
            tut->tutorialImages.push_back("tutorial_" + std::to_string(i + 1));
            tut->tutorialTextStrings.push_back("page " + std::to_string(i));
        }
        tut->prevButton = prev;
        tut->nextButton = next;
        tut->playButton = play;
        tut->tutorialText = text;
        panel->setActive(true);
        frame();
    }
    void frame() { eng.frame(1.0f / 60); }
    // One letter for each button that can be pressed, in the order previous, next, play, and a
    // dash for one that can't: "P-G" means all but next.
    std::string buttons() const {
        return std::string(prev->interactable ? "P" : "-") + (next->interactable ? "N" : "-") +
               (play->interactable ? "G" : "-");
    }
    void TearDown() override {
        // The flow component belongs to this test's engine, so the static pointer would dangle in
        // the next test.
        GameOver::instane = nullptr;
        GlobalValues::isPause = false;
    }
};

}  // namespace

TEST_F(TutorialTest, PagesStayInRangeAndButtonsFollowThePage) {
    build(3);
    struct Step {
        bool next;  // the next button, else the previous one
        int page;
        const char* buttons;
    };
    // Play stays pressable once the last page was reached, until page 0 again.
    const Step steps[] = {
        {false, 0, "-N-"}, {true, 1, "PN-"}, {true, 2, "P-G"},
        {true, 2, "P-G"},  {false, 1, "PNG"}, {false, 0, "-N-"},
    };
    EXPECT_EQ(tut->page(), 0);
    EXPECT_EQ(text->text, "page 0");
    for (const Step& s : steps) {
        if (s.next) tut->nextButtonFun();
        else tut->prevButtonFun();
        frame();
        EXPECT_EQ(tut->page(), s.page);
        EXPECT_EQ(text->text, "page " + std::to_string(s.page));
        EXPECT_EQ(buttons(), s.buttons) << "on page " << s.page;
    }
}

// With a single page, page 0 is both first and last. The rule for the first page wins: next can be
// pressed but leads nowhere, and play stays off.
TEST_F(TutorialTest, OnePageKeepsTheFirstPageRule) {
    build(1);
    EXPECT_EQ(buttons(), "-N-");
    tut->nextButtonFun();
    frame();
    EXPECT_EQ(tut->page(), 0);
    EXPECT_EQ(buttons(), "-N-");
}

TEST_F(TutorialTest, ShownPanelsPauseAndRaiseTheLevelFlowsBlockingLayer) {
    SceneObject& layer = eng.create("interactionUI");
    layer.setActive(false);
    SceneObject& flowHost = eng.create("flow");
    flowHost.setActive(false);  // its own hooks are not part of this
    auto& flow = flowHost.add<GameOver>();
    flow.interactionUI = layer.ref();
    GameOver::instane = &flow;

    // Ends with the panel shown, which is what sets the pause and the layer checked next.
    build(2);
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_TRUE(layer.activeSelf());
    tut->playButtonFun();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(GlobalValues::isPause);
    EXPECT_FALSE(layer.activeSelf());

    // Without a level flow (the menu) only the pause flag changes.
    GameOver::instane = nullptr;
    SceneObject& texts = eng.create("Texts");
    texts.setActive(false);
    auto& t = texts.add<TutorialText>();
    // The slots are filled while the object is hidden, since the texts are written when it is
    // shown.
    for (auto& slot : t.tutorialText) slot = &eng.create("T", &texts).add<UiText>();
    texts.setActive(true);
    frame();
    EXPECT_TRUE(GlobalValues::isPause);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.tutorialText[i]->text, ProductInfo::tutorialText[i]);
    texts.setActive(false);
    EXPECT_FALSE(GlobalValues::isPause);
}

TEST_F(TutorialTest, TheFrameAPanelIsShownInIsAlreadyComplete) {
    build(3);
    // Two presses lead from page 0 to page 2, the last of three. The page has to survive hiding,
    // so the panel comes back there and not on the first page.
    tut->nextButtonFun();
    tut->nextButtonFun();
    frame();
    panel->setActive(false);
    // Shown again in the middle of a frame: drawn before its next frame step, it must already show
    // its page and the buttons' looks, not the state it was hidden with or the template's.
    panel->setActive(true);
    EXPECT_EQ(text->text, "page 2");
    EXPECT_EQ(buttons(), "P-G");

    SceneObject& texts = eng.create("Texts");
    texts.setActive(false);
    auto& t = texts.add<TutorialText>();
    for (auto& slot : t.tutorialText) slot = &eng.create("T", &texts).add<UiText>();
    // The texts must be written by the activation itself, as the checks follow directly.
    texts.setActive(true);  // no frame in between
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.tutorialText[i]->text, ProductInfo::tutorialText[i]);
}

// Two panels hold the pause at once here. Closing one may not release it while the other is still
// shown; only closing the second clears the flag and lowers the layer.
TEST_F(TutorialTest, ClosingTheRulesOverThePagedTutorialKeepsPlayPaused) {
    SceneObject& layer = eng.create("interactionUI");
    layer.setActive(false);
    SceneObject& flowHost = eng.create("flow");
    flowHost.setActive(false);
    auto& flow = flowHost.add<GameOver>();
    flow.interactionUI = layer.ref();
    GameOver::instane = &flow;

    build(2);
    SceneObject& rules = eng.create("Rules");
    rules.setActive(false);
    rules.add<TutorialText>();
    rules.setActive(true);
    frame();
    rules.setActive(false);
    EXPECT_TRUE(GlobalValues::isPause) << "the paged tutorial is still open";
    EXPECT_TRUE(layer.activeSelf());
    tut->playButtonFun();
    EXPECT_FALSE(GlobalValues::isPause);
    EXPECT_FALSE(layer.activeSelf());
}
