/*
 * Fills the tutorial panel's texts and holds the pause that both kinds of tutorial panel share.
 */
#include "flow/TutorialText.h"

#include "flow/GameOver.h"
#include "platform/core/Engine.h"
#include "flow/IngameTutorial.h"
#include "board/GlobalValues.h"
#include "session/ProductInfo.h"

void TutorialText::references(engine::RefVisitor& v) {
    v(tutorialText);
}

void TutorialText::fill() {
    // Slot and string are paired by index, and an empty slot is skipped.
    for (size_t i = 0; i < tutorialText.size(); ++i)
        if (auto* t = tutorialText[i].get()) t->text = ProductInfo::tutorialText[i];
}

void TutorialText::onStart() { fill(); }

void TutorialText::pausePlay(bool shown, const engine::Behaviour& panel) {
    // Only hiding needs the search: one other enabled panel of either kind is enough to keep the
    // pause. The panel being hidden is left out by its address, so it cannot hold the pause
    // itself.
    if (!shown) {
        engine::Engine& e = panel.object().engine();
        auto stillShown = [&panel](auto* other) { return other != &panel && other->enabled(); };
        for (auto* t : e.findAll<TutorialText>())
            if (stillShown(t)) return;
        for (auto* t : e.findAll<IngameTutorial>())
            if (stillShown(t)) return;
    }
    if (GameOver* g = GameOver::instane) g->showInteractionLayer(shown);
    GlobalValues::isPause = shown;
}

// Filled as soon as it is shown, so the panel's first frame already carries its texts.
void TutorialText::onEnable() {
    fill();
    pausePlay(true, *this);
}
void TutorialText::onDisable() { pausePlay(false, *this); }
