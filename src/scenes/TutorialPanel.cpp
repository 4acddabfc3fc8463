/*
 * Builds the tutorial dialog, then adds an IngameTutorial to its screen object and gives it the
 * page images, the page texts and the widgets it works with. The page buttons call that component
 * by method name, while the rules button opens a second panel through a function. The screen is
 * returned hidden.
 */
#include "scenes/TutorialPanel.h"

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "scenes/RulesPanel.h"
#include "flow/IngameTutorial.h"

using namespace engine;
using namespace palette;

SceneObject& buildTutorialPanel(Engine& e, SceneObject* parent) {
    UiBuilder ui{e};
    SceneObject& panel = ui.dialog(parent, "TutorialPanel", "How to Play", {490, 720}, {0, 10});
    SceneObject& screen = *panel.parent();
    // Everything keeps inside the panel's inner frame, the bottom row too.
    ui.image(&panel, "Frame", "board_panel", {0.5f, 0}, {0, 215}, {400, 300});
    // 22 narrower and 16 lower than the frame, which leaves a rim of 11 at the sides and 8 above
    // and below.
    SceneObject& pic = ui.image(&panel, "Picture", "tutorial_1", {0.5f, 0}, {0, 215}, {378, 284});
    auto& text = ui.label(&panel, "Text", "", textstyle::kTutorialText, {0.5f, 0}, {0, 440}, {400, 110});
    text.bold = false;

    // The three buttons below name methods of IngameTutorial, which joins this same object further
    // down; renaming a method there means changing its string here.
    const ObjectRef self = screen.ref();
    SceneObject& prev = ui.iconButton(&panel, "PrevButton", "icon_play", {0, 1}, {90, -108}, 90,
                                      {self, "prevButtonFun"});
    prev.findChild("Icon")->localRotation = 180;  // the play arrow turned back
    SceneObject& next = ui.iconButton(&panel, "NextButton", "icon_play", {1, 1}, {-90, -108}, 90,
                                      {self, "nextButtonFun"});
    // Spans 145 to 345 across the 490 wide card, 10 clear of the round buttons on either side.
    SceneObject& play = ui.button(&panel, "PlayButton", "GOT IT!", "button_wide_green", {0.5f, 1}, {0, -108},
                                  {200, 80}, {self, "playButtonFun"});

    // The full rules, over this panel: built after it so it is drawn in front.
    SceneObject& rules = buildRulesPanel(e, parent);
    SceneObject& rulesButton = ui.button(&panel, "RulesButton", "RULES", "button_wide", {0.5f, 1}, {0, -186},
                                         {170, 54}, {});
    // Holds a ref instead of the object itself, so a click after the rules panel is gone does
    // nothing.
    rulesButton.get<UiButton>()->onClick = [rulesRef = rules.ref()] {
        if (auto* r = rulesRef.get()) r->setActive(true);
    };

    auto& t = screen.add<IngameTutorial>();
    t.tutorialImages = {"tutorial_1", "tutorial_2", "tutorial_3", "tutorial_4"};
    t.tutorialTextStrings = {
        "Drag across items of the same kind\nto link them. Link at least 3\nitems to score.",
        "Link 6 or more for a bonus:\none of the items becomes a power.",
        "Powers clear a block, a row\nor a column when you link them.",
        "Frozen items thaw when linked.\nReach the target before\nthe time runs out!",
    };
    t.tutorialText = &text;
    t.tutorialImage = pic.get<UiImage>();
    // Copied from the list filled above, so that assignment has to come first.
    t.tutorialImage->laterImages = t.tutorialImages;
    t.prevButton = prev.get<UiButton>();
    t.nextButton = next.get<UiButton>();
    t.playButton = play.get<UiButton>();
    screen.setActive(false);
    return screen;
}
