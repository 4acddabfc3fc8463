#pragma once
#include "platform/core/Wake.h"

namespace engine {

// A subsystem that the frame loop drives (physics, web client, ad networks...).
class EngineSystem : public Wakeable {
public:
    virtual ~EngineSystem() = default;
    virtual void poll() {}  // once per frame, before physics
    virtual void fixedStep(float /*dt*/) {}   // fixed physics steps
    virtual void endOfFrame() {}
    // True while something covers the whole game, as a full-screen advert sends a phone's game to
    // the background: game time, physics and routines stand still; frame steps still run, with a
    // frame time of 0, so what is on top stays live.
    virtual bool holdsGameTime() const { return false; }
    // In the GUI pass, after the behaviours' own: what the system draws over everything (Gui).
    virtual void onGui() {}

private:
    friend class Engine;
    Engine* wakeEngine() const override { return loop_; }
    Engine* loop_ = nullptr;  // the engine whose frames drive it, set by Engine::addSystem
};

}  // namespace engine
