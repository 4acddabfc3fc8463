#pragma once
// After a few seconds of play without a press, one long chain that would clear is shown until the
// next press: its tiles wear the linked outline and the chain's links are drawn between them, both
// breathing gently, and the tiles swell a little with them. Never while the clock stands, a panel
// lies over the board or the board is still moving.
#include <vector>

#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"
#include "platform/core/Behaviour.h"

class touchSceen;

class IdleHint : public engine::Cloneable<IdleHint, engine::Behaviour> {
public:
    float idleSeconds = 5;
    float pulseSeconds = 0.9f;  // one swell and back
    float pulseGrowth = 0.12f;  // of the tile's picture, at the top of a swell
    float glowLow = 0.35f, glowHigh = 0.9f;  // opacity of the outlines and links through a swell

    // Counts idle time and pulses while the board is playable, asking for each next frame.
    void onFrame() override;
    void references(engine::RefVisitor& v) override { v(touch_, hinted_, glows_); }
    void onDisable() override { stop(); }

    // The tiles pulsing now, first to last along the chain; empty when none.
    const std::vector<engine::ObjectRef>& hinted() const { return hinted_; }
    // What draws the hint over them: an outline on each tile, then a link between each pair.
    const std::vector<engine::ObjectRef>& glows() const { return glows_; }

private:
    bool playable() const;
    void start(std::vector<engine::ObjectRef> chain);
    void stop();

    mutable engine::Ref<touchSceen> touch_;  // the board's controller: no hint while it is off
    float idle_ = 0;
    float phase_ = 0;
    std::vector<engine::ObjectRef> hinted_;
    std::vector<engine::Vec2> sizes_;  // each hinted picture's own size, put back when the hint ends
    std::vector<engine::ObjectRef> glows_;
};
