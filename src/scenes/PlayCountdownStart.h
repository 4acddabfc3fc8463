#pragma once
#include "platform/Behaviour.h"

// Opens the board for presses when the play starts. It must start after the play state, whose start step
// closes it; the level timer takes this over once it is in the scene.
class PlayCountdownStart : public engine::Cloneable<PlayCountdownStart, engine::Behaviour> {
public:
    void onStart() override;
};
