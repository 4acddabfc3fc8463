#pragma once
// The debug mode of the idle sleep. After a frame that drew nothing new, a window sleeps until input or
// the earliest wake-up asked for (Wakeable, Engine::nextChange; see FramePacer). A behaviour that changes
// what is drawn without asking to be woken freezes the window until the next input. This runs the frames
// a window would have slept through (a headless run has every frame) and reports each one that draws
// something new, with no input to wake the window.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/device/Input.h"
#include "platform/render/FrameRecorder.h"

namespace engine {

class Canvas;
class Engine;

class WakeCheck {
public:
    // Call once after each frame, with a canvas to record the drawing calls on (nothing is put down). Returns what went wrong, or "" for a
    // frame a window would have drawn too (or skipped with nothing new to show).
    std::string afterFrame(Engine& e, Canvas& canvas, const std::function<void(Canvas&)>& draw);
    // Something from outside the frames changed the game before the next one (a test's own step), as
    // input would: that frame ends any sleep.
    void woken() { woken_ = true; }

    uint64_t misses() const { return misses_; }
    // Frames a window would have run (awake, or woken by input or what fell due): what a still screen costs.
    uint64_t framesRun() const { return framesRun_; }

private:
    bool inputArrived(const Input& in);

    FrameRecorder recorder_;
    double asleepUntil_ = -1;  // unscaled time a window would sleep until; below 0 while awake
    double fellAsleepAt_ = 0;
    Input::State lastInput_{};
    uint16_t lastNav_ = 0;
    uint64_t misses_ = 0;
    uint64_t framesRun_ = 0;
    bool woken_ = false;
};

}  // namespace engine
