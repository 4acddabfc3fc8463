/*
 * Writes the level's countdown into a text field.
 */
#include "flow/TimeLeftText.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "board/GlobalValues.h"

std::string TimeLeftText::format(float secondsLeft) {
    // The small offset keeps 41.00001 at 0:41 instead of 0:42; negative or non-finite input gives
    // 0.
    const long s = std::isfinite(secondsLeft) && secondsLeft > 0 ? std::lround(std::ceil(secondsLeft - 1e-4f)) : 0;
    const long sec = s % 60;
    return std::to_string(s / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

void TimeLeftText::show() {
    if (auto* t = text.get()) t->text = format(GlobalValues::Countdown);
}
