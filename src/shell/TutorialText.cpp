/*
 * Fills the tutorial's texts from ProductInfo once at start, and keeps play paused for as long as
 * the component is enabled, with the game-over object's interaction layer switched in step.
 */
#include "shell/TutorialText.h"

#include "flow/GameOver.h"
#include "play/GlobalValues.h"
#include "shell/ProductInfo.h"

void TutorialText::remap(const engine::RefRemap& m) {
    for (auto& t : tutorialText) m.apply(t);
}

void TutorialText::onStart() {
    for (size_t i = 0; i < tutorialText.size(); ++i)
        if (auto* t = tutorialText[i].get()) t->text = ProductInfo::tutorialText[i];
}

void TutorialText::pausePlay(bool shown) {
    if (GameOver* g = GameOver::instane)
        if (auto* layer = g->interactionUI.get()) layer->setActive(shown);
    // Set even when there is no GameOver or layer to switch.
    GlobalValues::isPause = shown;
}

void TutorialText::onEnable() { pausePlay(true); }
void TutorialText::onDisable() { pausePlay(false); }
