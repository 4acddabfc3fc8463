#pragma once
#include "platform/core/Behaviour.h"

// Turns its object one degree per second of game time, counter-clockwise, for ever: a decoration of
// a screen. It stands still while reduced motion is on, and while a full-screen backdrop drawn over
// it (a dialog's or the level list's) is shown: the player's eyes are on the panel, the decoration
// is dimmed or hidden under it, and it goes on from where it stood once the panel closes.
class rotation : public engine::Cloneable<rotation, engine::Behaviour> {
public:
    static constexpr float kDegreesPerSecond = 1.0f;

    // Turns by the frame's time (and by the time a window slept through), then asks to be woken when
    // the turn next shows: the next frame where pictures turn by any angle, else when the picture
    // reaches its next drawn step (engine::TurnGrain).
    void onFrame() override;

private:
    // A shown sibling after it (drawn over it) that covers the whole screen with a picture.
    bool underABackdrop() const;
    double last_ = -1;  // game time of the last turn; below 0 before the first
};
