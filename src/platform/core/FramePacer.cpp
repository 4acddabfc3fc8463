#include "platform/core/FramePacer.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Closer to a deadline than this, the pacer sleeps out the rest instead of waiting for events again:
// an event wait counts whole milliseconds.
constexpr double kShortestEventWait = 0.002;

}  // namespace

FramePacer::FramePacer(double period, double nominal, Hooks hooks)
    : hooks_(std::move(hooks)), period_(period), nominal_(nominal) {}

FramePacer::Frame FramePacer::next(double idleSeconds) {
    Frame f;
    double t = hooks_.now();
    if (!started_) {
        started_ = true;
        lastStart_ = t;
        f.dt = static_cast<float>(nominal_);
        return f;
    }
    const double due = lastStart_ + period_;
    if (!(idleSeconds > period_)) {
        double start = t;
        if (t < due) {
            hooks_.sleepUntil(due);
            start = due;  // the schedule, not the wake-up, so sleeping late does not add up
        }
        f.interval = hooks_.now() - lastStart_;
        f.dt = static_cast<float>(std::min(kLongestFrame, start - lastStart_));
        lastStart_ = start;
        return f;
    }

    const double deadline = lastStart_ + idleSeconds;  // infinite when only input can change anything
    bool event = false;
    double wake = t;
    for (;;) {
        event = hooks_.waitForEvent(deadline);
        wake = hooks_.now();
        if (event || wake >= deadline) break;
        if (deadline - wake < kShortestEventWait) {
            hooks_.sleepUntil(deadline);
            wake = std::max(hooks_.now(), deadline);
            break;
        }
    }
    // Input inside the cap's period still waits for it, as it would while frames run.
    double start = wake;
    if (wake < due) {
        hooks_.sleepUntil(due);
        start = due;
    }
    const double becameDue = event ? wake : deadline;
    f.interval = hooks_.now() - (becameDue > due ? becameDue - nominal_ : lastStart_);
    f.woken = true;
    f.idle = std::max(0.0, start - lastStart_ - nominal_);
    f.dt = static_cast<float>(std::min(kLongestFrame, start - lastStart_ - f.idle));
    ++sleeps_;
    if (event) ++eventWakes_;
    slept_ += f.idle;
    lastStart_ = start;
    return f;
}

}  // namespace engine
