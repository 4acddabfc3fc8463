#pragma once
#include "platform/core/NextChange.h"

namespace engine {

// A subsystem that the frame loop drives (physics, web client, ad networks...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void poll() { polls_ = false; }  // once per frame, before physics
    virtual void fixedStep(float /*dt*/) {}   // fixed physics steps
    virtual void endOfFrame() {}
    // How soon, in unscaled seconds, this system could change anything if no input arrives: 0 at the
    // next frame, kNever not by itself (see Behaviour::nextChange). A system that does not poll only
    // keeps state; one that polls and does not say is taken to need every frame. A fixed step that
    // moves things says so here too (PhysicsWorld: while bodies are awake).
    virtual double nextChange() const { return polls_ ? 0 : kNever; }
    // True while something covers the whole game, as a full-screen advert sends a phone's game to
    // the background: game time, physics and routines stand still; frame steps still run, with a
    // frame time of 0, so what is on top stays live.
    virtual bool holdsGameTime() const { return false; }
    // In the GUI pass, after the behaviours' own: what the system draws over everything (Gui).
    virtual void onGui() {}

private:
    bool polls_ = true;  // until the first poll shows the base's empty one
};

}  // namespace engine
