#pragma once
#include <string>

#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"

// The time left on the level's clock as text over the time bar, minutes and seconds ("0:42").
class TimeLeftText : public engine::Cloneable<TimeLeftText, engine::Behaviour> {
public:
    engine::Ref<engine::UiText> text;

    void onEnable() override { show(); }
    // The level clock's step asks for the frames it counts in.
    void onFrame() override { show(); }
    void references(engine::RefVisitor& v) override { v(text); }

    // Whole seconds, counted up so the clock reads 0:00 only once the time is gone.
    static std::string format(float secondsLeft);

private:
    void show();
};
