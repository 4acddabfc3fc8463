#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// When a window's next frame starts and with what frame time. While anything moves, frames start one
// cap period apart. While nothing can change (Engine::nextChange() after a frame that drew nothing
// new), the pacer sleeps until input arrives or the next thing falls due, and hands the span it slept
// to the engine's clock (Engine::skipIdleTime) instead of one long frame time: game time keeps step
// with the wall clock, what was due runs in the frame after the wake-up, and no frame time grows past
// a normal frame's. The clock and the event wait come from outside, so tests can drive it.
class FramePacer {
public:
    struct Hooks {
        std::function<double()> now;  // seconds on a monotonic clock
        std::function<void(double until)> sleepUntil;
        // Blocks until an event is pending or the clock reaches `until` (infinity: no limit); true
        // when an event is pending. It may return a little early; the pacer then sleeps the rest.
        std::function<bool(double until)> waitForEvent;
    };

    // A frame time after a stall (a dragged window, a slow disk) is cut to this, so a pause of the
    // whole program does not land in one physics or animation step.
    static constexpr double kLongestFrame = 0.1;

    // `period`: the least time between frame starts; `nominal`: the period of the target rate, the
    // frame time after a sleep and the yardstick of lateness.
    FramePacer(double period, double nominal, Hooks hooks);

    struct Frame {
        float dt = 0;         // the frame time to run with
        double idle = 0;      // seconds slept through while nothing could change
        double interval = 0;  // since the frame before began, or since the wake-up plus one period
        bool woken = false;   // this frame ends a sleep (input, or something fell due)
    };
    // Waits until the next frame is due and starts it. `idleSeconds` is how long nothing can change
    // (Engine::nextChange()); 0, or anything up to one period, keeps to the cap.
    Frame next(double idleSeconds);

    double period() const { return period_; }
    double nominal() const { return nominal_; }
    uint64_t sleeps() const { return sleeps_; }          // frames that ended a sleep
    uint64_t eventWakes() const { return eventWakes_; }  // of those, woken by input or a window event
    double sleptSeconds() const { return slept_; }

private:
    Hooks hooks_;
    double period_, nominal_;
    bool started_ = false;
    double lastStart_ = 0;
    uint64_t sleeps_ = 0, eventWakes_ = 0;
    double slept_ = 0;
};

}  // namespace engine
