#pragma once
// The level flow's full-screen dim comes and goes at once as the rules switch it. With reduced motion
// on, this stand-in is drawn in its place and fades up and away over a fifth of a second of real time,
// so the whole screen never flashes darker or lighter; the dim itself keeps every timing.
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"

class DimFade : public engine::Cloneable<DimFade, engine::Behaviour> {
public:
    engine::ObjectRef dim;  // shown and hidden by the flow; drawn clear while the stand-in stands in
    float seconds = 0.2f;

    // Showing or hiding `dim` draws a frame, whose step starts the fade; it asks for frames until done.
    void onFrame() override;
    void references(engine::RefVisitor& v) override { v(dim); }

    float shown() const { return shown_; }

private:
    float target() const;

    float shown_ = 0;
};
