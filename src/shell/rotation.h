#pragma once
#include "platform/core/Behaviour.h"

// Turns its object one degree per second of game time, counter-clockwise, for ever: a decoration of
// a screen. It stands still while reduced motion is on, and while a full-screen backdrop drawn over
// it (a dialog's or the level list's) is shown: the player's eyes are on the panel, the decoration
// is dimmed or hidden under it, and it goes on from where it stood once the panel closes.
class rotation : public engine::Cloneable<rotation, engine::Behaviour> {
public:
    static constexpr float kDegreesPerSecond = 1.0f;
    // Where the art turns in steps (a window), the turn is shown as it stood on the last beat of this
    // many seconds of game time, the same for every turning image: the window wakes once a beat at
    // most, for all of them, and a turn shown up to a beat late is a fraction of a degree.
    static constexpr double kBeatSeconds = 0.25;

    // Turns by the frame's time (and by the time a window slept through), then asks to be woken when
    // the turn next shows: the next frame where pictures turn by any angle, else the first beat on
    // which its picture reaches its next drawn step (engine::TurnGrain).
    void onFrame() override;

private:
    // A shown sibling after it (drawn over it) that covers the whole screen with a picture.
    bool underABackdrop() const;
    // A frame's clock may stand a hair short of the beat it was woken for.
    static constexpr double kBeatSlack = 1e-4;
    double last_ = -1;  // game time of the last turn; below 0 before the first
    float exact_ = 0;   // on beats: the turn as it is now, of which localRotation shows the last beat's
    bool onBeats_ = false;
};
