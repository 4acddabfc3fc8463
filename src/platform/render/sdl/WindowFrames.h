#pragma once
#include <chrono>
#include <cstdint>

#include "platform/core/FramePacer.h"
#include "platform/render/FrameRecorder.h"

namespace engine {

class Engine;
class SdlWindow;

// How the window's frames are drawn and paced. A frame whose drawing equals the picture on screen is
// neither drawn nor presented; frames start no faster than the cap (the display's refresh rate unless
// set), whether or not vsync holds them back; after a frame that drew nothing new, the loop sleeps
// until input or until the engine says something falls due (FramePacer).
class WindowFrames {
public:
    // `maxFps` 0: the display's refresh rate, 60 when unknown. `pace` false leaves the pacing to the
    // caller (a browser's frame callback).
    WindowFrames(SdlWindow& window, int maxFps, bool pace = true);

    // Waits until the next frame is due: a cap period after the last, or, when the last frame drew
    // nothing new, up to `idleSeconds` (Engine::nextChange()) unless input comes first. Returns the
    // frame time to run and the span slept through, which the caller hands to Engine::skipIdleTime.
    FramePacer::Frame waitForNextFrame(double idleSeconds = 0);
    // Whether the next wait may sleep past the cap: the last frame drew nothing new, and the frames
    // are paced here. Engine::nextChange() is worth asking only then.
    bool maySleep() const { return pace_ && !drewLast_; }
    // Draws and presents the engine's picture if it changed; true when it was presented.
    bool show(Engine& engine);
    // Reads the picture on screen, draws the same picture again whole and presents it: the pixels that
    // differ by more than a GPU's rounding, kRounding levels in a channel (0 when the frames drawn in
    // part left the whole picture), and the box around them, or -1 pixels when it cannot read.
    struct KeptCheck {
        long long differing = -1;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    KeptCheck checkKeptPicture();
    static constexpr int kRounding = 2;
    // One log line: frames drawn and skipped, sleeps, the worst interval between frame starts,
    // texture memory.
    void logSummary() const;

    const FrameRecorder& recorder() const { return recorder_; }
    const FramePacer& pacer() const { return pacer_; }

private:
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;

    SdlWindow& window_;
    FrameRecorder recorder_;
    FramePacer pacer_;
    bool pace_;
    bool drewLast_ = true;  // the last frame changed the picture: the next one runs at the cap
    Clock::time_point lastStart_{};
    // Where the time of the frame before went, for the log line of a late frame.
    Clock::time_point showBegan_{}, drawn_{}, presented_{};
    // Frames right after a start or a scene change build and rasterise what the scene shows; their
    // lateness is counted with the rest and told apart in the summary.
    int settling_ = kSettlingFrames;
    static constexpr int kSettlingFrames = 30;
    Seconds worst_{0};
    uint64_t frames_ = 0, worstAt_ = 0, late_ = 0, lateSettling_ = 0;
    void note(double interval);
    const void* scene_ = nullptr;
    const void* prepared_ = nullptr;  // the scene whose first picture had its art made (once, drawn or not)
    Clock::time_point nextMemoryLog_{};
};

}  // namespace engine
