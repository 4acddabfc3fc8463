#pragma once
// Holds its object's clip where it is while the level is paused: the pause stops the board, not game
// time, and a looping effect on game time would otherwise go on (and keep the window drawing) under the
// pause panel. Its clip goes on from the same pose once the game resumes.
#include "platform/core/Behaviour.h"

class StillWhilePaused : public engine::Cloneable<StillWhilePaused, engine::Behaviour> {
public:
    void onFrame() override;
    void onDisable() override;

private:
    void hold(bool on);

    bool held_ = false;
    float speed_ = 1;  // the clip's speed before the hold
};
