/*
 * Copies the level, target and score from GlobalValues into their labels: level and target once at
 * the start, the score every frame. A label that is not set is skipped.
 */
#include "play/NumberShow.h"

#include <string>

#include "board/GlobalValues.h"
#include "platform/core/SceneObject.h"

void NumberShow::references(engine::RefVisitor& v) {
    v(levelText, targetText, scoreText, cmp);
}

void NumberShow::lvshow() {
    if (auto* t = levelText.get()) t->text = "LEVEL\n" + std::to_string(GlobalValues::level);
}

void NumberShow::targetscorehow() {
    if (auto* t = targetText.get()) t->text = "TARGET\n" + std::to_string(GlobalValues::TargetScore);
}

// The argument is ignored; the score is read from GlobalValues.
void NumberShow::ScoreShow(int32_t) {
    engine::UiText* t = scoreText.get();
    if (!t) return;
    std::string text = "SCORE\n" + std::to_string(GlobalValues::Score);
    // Writing the same text every frame would still be cheap, but an unchanged string keeps the text cache warm.
    if (t->text != text) t->text = std::move(text);
    engine::TextOutline* outline = cmp.get();
    // A score equal to the target already counts as met. The outline is optional, and is switched
    // only when its state differs.
    if (GlobalValues::Score < GlobalValues::TargetScore) {
        t->color = {1, 0, 0, 1};
        if (outline && !outline->enabled()) outline->setEnabled(true);
    } else {
        t->color = {0, 1, 0, 1};
        if (outline && outline->enabled()) outline->setEnabled(false);
    }
}

void NumberShow::onStart() {
    // The outline is looked up on the score label's own object, replacing whatever `cmp` held
    // before.
    if (engine::UiText* t = scoreText.get()) cmp = t->object().get<engine::TextOutline>();
    lvshow();
    targetscorehow();
}


void NumberShow::onFrame() { ScoreShow(GlobalValues::Score); }
