#pragma once
#include "platform/core/Behaviour.h"

// Turns its object one degree per second of game time, counter-clockwise, for ever; it stands still
// while reduced motion is on.
class rotation : public engine::Cloneable<rotation, engine::Behaviour> {
public:
    // Turns every frame, asking for the next, unless the pictures are to hold still.
    void onFrame() override;
};
