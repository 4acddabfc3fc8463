#pragma once
#include <chrono>
#include <cstdint>

#include "platform/FrameRecorder.h"

namespace engine {

class Engine;
class SdlWindow;

// How the window's frames are drawn and paced. A frame whose drawing equals the picture on screen is
// neither drawn nor presented; frames start no faster than the cap (the display's refresh rate unless
// set), whether or not vsync holds them back.
class WindowFrames {
public:
    // `maxFps` 0: the display's refresh rate, 60 when unknown. `pace` false leaves the pacing to the
    // caller (a browser's frame callback).
    WindowFrames(SdlWindow& window, int maxFps, bool pace = true);

    // Sleeps until the next frame is due.
    void waitForNextFrame();
    // Draws and presents the engine's picture if it changed; true when it was presented.
    bool show(Engine& engine);
    // One log line: frames drawn and skipped, the worst interval between frame starts, texture memory.
    void logSummary() const;

    double periodSeconds() const { return period_.count(); }
    double worstIntervalSeconds() const { return worst_.count(); }
    const FrameRecorder& recorder() const { return recorder_; }

private:
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;

    SdlWindow& window_;
    FrameRecorder recorder_;
    bool pace_;
    Seconds period_;    // of the cap
    Seconds nominal_;   // of the target rate, for judging lateness
    Clock::time_point lastStart_{};
    // Frames right after a start or a scene change build and rasterise what the scene shows; their
    // intervals are judged apart from the steady ones.
    int settling_ = kSettlingFrames;
    static constexpr int kSettlingFrames = 30;
    Seconds worst_{0}, worstSettling_{0};
    uint64_t frames_ = 0, worstAt_ = 0, late_ = 0;
    void note(Seconds interval);
    const void* scene_ = nullptr;
    Clock::time_point nextMemoryLog_{};
};

}  // namespace engine
