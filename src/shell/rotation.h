#pragma once
#include "platform/core/Behaviour.h"

// Turns its object one degree per second of game time, counter-clockwise, for ever; it stands still
// while reduced motion is on.
class rotation : public engine::Cloneable<rotation, engine::Behaviour> {
public:
    void onFrame() override;
    double nextChange() const override;
};
