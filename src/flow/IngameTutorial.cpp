#include "flow/IngameTutorial.h"

#include <algorithm>

#include "flow/TutorialText.h"
#include "platform/core/SceneObject.h"

void IngameTutorial::references(engine::RefVisitor& v) {
    v(tutorialText, tutorialImage, nextButton, prevButton, playButton);
}

void IngameTutorial::bindMethods() {
    bindMethod("nextButtonFun", [this] { nextButtonFun(); });
    bindMethod("prevButtonFun", [this] { prevButtonFun(); });
    bindMethod("playButtonFun", [this] { playButtonFun(); });
}

void IngameTutorial::onStart() {
    buttonId = 0;
    showPage();
}

void IngameTutorial::showPage() {
    if (auto* img = tutorialImage.get(); img && buttonId < static_cast<int>(tutorialImages.size()))
        img->image = tutorialImages[buttonId];
    if (auto* t = tutorialText.get(); t && buttonId < static_cast<int>(tutorialTextStrings.size()))
        t->text = tutorialTextStrings[buttonId];
}

void IngameTutorial::nextButtonFun() {
    const int last = std::max(0, static_cast<int>(tutorialImages.size()) - 1);
    buttonId = std::min(buttonId + 1, last);
    showPage();
    wakeNextFrame();  // the frame step sets the page buttons' looks
}

void IngameTutorial::prevButtonFun() {
    buttonId = std::max(buttonId - 1, 0);
    showPage();
    wakeNextFrame();
}

void IngameTutorial::playButtonFun() { object().setActive(false); }

void IngameTutorial::onFrame() { showButtons(); }

namespace {

float faceAlpha(bool on) { return on ? 1.0f : 0.35f; }  // a button that cannot be used looks faded

}  // namespace

template <class F>
void IngameTutorial::eachButton(F&& f) const {
    const int last = static_cast<int>(tutorialImages.size()) - 1;
    if (buttonId == 0) {
        f(prevButton, false);
        f(nextButton, true);
        f(playButton, false);
    } else if (buttonId == last) {
        f(prevButton, true);
        f(nextButton, false);
        f(playButton, true);
    } else {
        f(prevButton, true);
        f(nextButton, true);
    }
}

void IngameTutorial::showButtons() {
    eachButton([](const engine::Ref<engine::UiButton>& b, bool on) {
        engine::UiButton* p = b.get();
        if (!p) return;
        p->interactable = on;
        if (auto* face = p->object().get<engine::UiImage>()) face->color.a = faceAlpha(on);
    });
}

// The page and the buttons' looks are set as soon as the panel is shown, so its first frame is
// complete (the start step and the first frame step come only with the next frame).
void IngameTutorial::onEnable() {
    showPage();
    showButtons();
    TutorialText::pausePlay(true, *this);
}
void IngameTutorial::onDisable() { TutorialText::pausePlay(false, *this); }
