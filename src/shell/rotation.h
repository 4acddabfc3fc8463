#pragma once
#include "platform/core/scene.h"

// Turns its object one degree per second of game time, counter-clockwise, for ever.
class rotation : public engine::Cloneable<rotation, engine::Behaviour> {
public:
    void onFrame() override;
};
