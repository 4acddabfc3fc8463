#pragma once
// The play HUD: level, target and score labels; the score turns green without outline once the target is met.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/UiText.h"

class NumberShow : public engine::Cloneable<NumberShow, engine::Behaviour> {
public:
    engine::Ref<engine::UiText> levelText;
    engine::Ref<engine::UiText> targetText;
    engine::Ref<engine::UiText> scoreText;
    engine::Ref<engine::TextOutline> cmp;

    void lvshow();
    void targetscorehow();
    void ScoreShow(int32_t score);

    void onStart() override;
    // The score changes in the frames that clear tiles, and a clearing tile asks for the frame after:
    // the label follows in it.
    void onFrame() override;
    void references(engine::RefVisitor& v) override;
};
