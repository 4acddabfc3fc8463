#pragma once
#include "platform/core/Behaviour.h"

// Turns its object one degree per second of game time, counter-clockwise, for ever.
class rotation : public engine::Cloneable<rotation, engine::Behaviour> {
public:
    void onFrame() override;
};
