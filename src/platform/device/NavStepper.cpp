/*
 * Turns the held and pressed navigation bits into single cursor steps. A new press either moves at
 * once or opens a short wait for a second arrow; the step that follows records its keys and the
 * first repeat time, and later update() calls repeat from those. nextStepIn() reads the same wait
 * and repeat state without changing it.
 */
#include "platform/device/NavStepper.h"

namespace engine {

// Opposite keys cancel: Up with Down leaves dy at 0, while Up with Right gives dx 1, dy -1.
NavStepper::Step NavStepper::directionOf(uint16_t keys) {
    Step s;
    if (keys & (Input::NavUp | Input::NavUpLeft | Input::NavUpRight)) s.dy -= 1;
    if (keys & (Input::NavDown | Input::NavDownLeft | Input::NavDownRight)) s.dy += 1;
    if (keys & (Input::NavLeft | Input::NavUpLeft | Input::NavDownLeft)) s.dx -= 1;
    if (keys & (Input::NavRight | Input::NavUpRight | Input::NavDownRight)) s.dx += 1;
    return s;
}

NavStepper::Step NavStepper::update(const Input& in, double now) {
    constexpr uint16_t arrows = Input::NavUp | Input::NavDown | Input::NavLeft | Input::NavRight;
    const uint16_t held = in.navHeld() & Input::kNavDirections, pressed = in.navPressed() & Input::kNavDirections;
    auto start = [&](uint16_t keys) {
        repeating_ = keys;
        nextRepeat_ = now + kRepeatDelay;
        return directionOf(keys);
    };
    // A diagonal key moves at once, and so does an arrow pressed while another is already held.
    if (pressed & ~arrows) {
        chordWait_ = 0;
        return start(pressed & ~arrows);
    }
    if (pressed) {
        if (chordWait_ > 0 || (held & arrows & ~pressed)) {
            chordWait_ = 0;
            return start((held | pressed) & arrows);
        }
        // The count already drops in this call, from 3 to 2, so a lone arrow kept down moves two
        // frames after its press.
        chordWait_ = kChordFrames;
        chordKeys_ = pressed;
    }
    if (chordWait_ > 0) {
        chordKeys_ |= held & arrows;
        // A key pressed and let go within the wait still makes its one step.
        if (--chordWait_ == 0 || !(held & arrows)) {
            chordWait_ = 0;
            return start(chordKeys_);
        }
        return {};
    }
    if (!(held & repeating_)) {
        repeating_ = 0;
        return {};
    }
    if (now + 1e-9 >= nextRepeat_) {
        // Counted from now rather than from the moment missed, so a slow frame gives one step, not
        // a burst.
        nextRepeat_ = now + kRepeatEvery;
        return directionOf(held);
    }
    return {};
}

double NavStepper::nextStepIn(double now) const {
    if (chordWait_ > 0) return 0;
    if (repeating_) return nextRepeat_ > now ? nextRepeat_ - now : 0;
    return -1;
}

}  // namespace engine
