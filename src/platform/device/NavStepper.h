#pragma once
#include <cstdint>

#include "platform/device/Input.h"

namespace engine {

// Turns the navigation keys into steps of a cursor or a focus, one frame at a time: a step when a
// direction goes down, then again while it is held (after a pause, as a keyboard repeats). Two arrows
// pressed together make a diagonal: the first waits a few frames for the second before it moves.
// Steps are in screen directions (dy -1 is up).
class NavStepper {
public:
    struct Step {
        int dx = 0, dy = 0;
        explicit operator bool() const { return dx != 0 || dy != 0; }
    };
    static constexpr int kChordFrames = 3;     // how long a first arrow waits for a second
    static constexpr double kRepeatDelay = 0.4;  // seconds held before a direction repeats
    static constexpr double kRepeatEvery = 0.12;

    // `now` is the unscaled clock: a paused game still lets the focus move.
    Step update(const Input& in, double now);
    // Forgets held directions, so a direction still down from another screen does not repeat here.
    void reset() { *this = NavStepper(); }
    // Unscaled seconds until update() could step with no new input: 0 while waiting for a chord,
    // the next repeat while a direction is held, otherwise never (-1).
    double nextStepIn(double now) const;

private:
    static Step directionOf(uint16_t keys);
    int chordWait_ = 0;
    uint16_t chordKeys_ = 0;
    uint16_t repeating_ = 0;
    double nextRepeat_ = 0;
};

}  // namespace engine
