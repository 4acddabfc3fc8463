#include "platform/render/WakeCheck.h"

#include <cstdio>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Wake.h"

namespace engine {

namespace {
// Frames land on the sleep's end up to rounding of the clock's sums.
constexpr double kSlack = 1e-6;
}  // namespace

bool WakeCheck::inputArrived(const Input& in) {
    const Input::State s = in.state();
    const bool arrived = s.down || s.up || s.back || s.quit || s.wheel != 0 || in.focusLost() ||
                         in.navPressed() != 0 || in.navHeld() != lastNav_ || !(s == lastInput_);
    lastInput_ = s;
    lastNav_ = in.navHeld();
    return arrived;
}

std::string WakeCheck::afterFrame(Engine& e, Canvas& canvas, const std::function<void(Canvas&)>& draw) {
    const bool input = inputArrived(e.input()) || std::exchange(woken_, false);
    // A scene that has not run its start steps is not shown; the window keeps the last picture.
    const bool drewNew = !e.sceneStarting() && recorder_.compare(canvas, draw);
    const double now = e.clock().unscaledTime;
    if (input || asleepUntil_ < 0 || now >= asleepUntil_ - kSlack) ++framesRun_;
    std::string miss;
    if (drewNew && !input && asleepUntil_ >= 0 && now < asleepUntil_ - kSlack) {
        ++misses_;
        char buf[200];
        if (asleepUntil_ == kNever)
            std::snprintf(buf, sizeof buf, "frame %llu at %.3f s drew something new, but after %.3f s nothing was "
                          "to change until input", static_cast<unsigned long long>(e.frameCount()), now, fellAsleepAt_);
        else
            std::snprintf(buf, sizeof buf, "frame %llu at %.3f s drew something new, but after %.3f s nothing was "
                          "to change until %.3f s", static_cast<unsigned long long>(e.frameCount()), now, fellAsleepAt_,
                          asleepUntil_);
        miss = buf;
    }
    // As a window does: after a frame with nothing new it sleeps as long as nothing can change; input or a
    // new picture wakes it. A sleep that is over stays over until the next frame with nothing new.
    if (drewNew || input || (asleepUntil_ >= 0 && now >= asleepUntil_ - kSlack)) asleepUntil_ = -1;
    if (!drewNew && asleepUntil_ < 0) {
        const double wait = e.nextChange();
        asleepUntil_ = wait >= kNever ? kNever : now + wait;
        fellAsleepAt_ = now;
    }
    return miss;
}

}  // namespace engine
