/*
 * Paces the window's frames and presents those whose picture changed, keeping figures about both
 * for the log. waitForNextFrame() sleeps until the next start is due and passes the interval since
 * the last one to note(), which sorts it into steady or settling frames. show() lets the recorder
 * decide whether to draw, presents the result, and on a new scene frees old textures and starts
 * another settling stretch. logSummary() reports what the two have gathered.
 */
#include "platform/sdl/WindowFrames.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/SceneRenderer.h"
#include "platform/log.h"
#include "platform/sdl/SdlWindow.h"

namespace engine {

namespace {

std::string megabytes(size_t bytes) {
    char buf[32];
    // A megabyte here is 1,048,576 bytes, so 1,572,864 bytes read "1.5 MB".
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return buf;
}

}  // namespace

WindowFrames::WindowFrames(SdlWindow& window, int maxFps, bool pace) : window_(window), pace_(pace) {
    const int refresh = window.refreshRate();
    const int fps = maxFps > 0 ? maxFps : refresh > 0 ? refresh : 60;
    nominal_ = Seconds(1.0 / fps);
    // Where vsync does hold presents back it sets the beat; the cap then only stops frames that are
    // not presented (unchanged ones) from running ahead, so it sits a little above the refresh rate
    // and never makes a frame miss its vertical blank.
    const bool vsyncSets = window.vsync() && (maxFps <= 0 || (refresh > 0 && maxFps >= refresh));
    // At 60 Hz with vsync and no cap given, nominal_ is 16.7 ms and period_ 15 ms. A cap of 30 on
    // the same display turns vsyncSets off, and the sleep alone keeps the 33.3 ms.
    period_ = vsyncSets ? nominal_ * 0.9 : nominal_;
    Log::line("window: frame cap " + std::to_string(fps) + " fps" + (vsyncSets ? " (vsync)" : "") +
              ", display refresh " + (refresh > 0 ? std::to_string(refresh) + " Hz" : "unknown"));
}

// Expects frames_ to be still the index of the frame now starting, so callers raise it afterwards.
// The worst settling interval is kept apart and never counts as late.
void WindowFrames::note(Seconds interval) {
    if (settling_ > 0) {
        --settling_;
        worstSettling_ = std::max(worstSettling_, interval);
    } else {
        if (interval > worst_) {
            worst_ = interval;
            worstAt_ = frames_;
        }
        // At 60 fps an interval counts as late above 25 ms. The order of the test matters: late_
        // rises for every late frame, while only the first 20 get a line of their own.
        if (interval > nominal_ * 1.5 && ++late_ <= 20) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "frames: frame %llu started %.1f ms after the one before",
                          static_cast<unsigned long long>(frames_), interval.count() * 1000);
            Log::line(buf);
        }
    }
}

void WindowFrames::waitForNextFrame() {
    const Clock::time_point now = Clock::now();
    // The first frame has no predecessor, so it starts at once and no interval is noted. Without
    // pacing the intervals are still measured.
    if (frames_ == 0 || !pace_) {
        if (frames_ > 0) note(now - lastStart_);
        lastStart_ = now;
        ++frames_;
        return;
    }
    const Clock::time_point due = lastStart_ + std::chrono::duration_cast<Clock::duration>(period_);
    // A frame that comes after its due time starts now and the schedule moves with it, so no burst
    // of short frames follows. With a 15 ms period and a last start at 100 ms, arriving at 108
    // sleeps until 115; arriving at 140 makes the next one due at 155.
    Clock::time_point start = now;
    if (now < due) {
        std::this_thread::sleep_until(due);
        start = due;  // the schedule, not the wake-up, so sleeping late does not add up
    }
    // Reads the clock again after the sleep, so a late wake-up shows in the figures although the
    // schedule ignores it. This has to come before lastStart_ is overwritten.
    note(Clock::now() - lastStart_);
    lastStart_ = start;
    ++frames_;
}

bool WindowFrames::show(Engine& engine) {
    Canvas& canvas = window_.canvas();
    const bool force = window_.takeRedrawRequest();
    const bool drawn = recorder_.frame(canvas, [&engine](Canvas& c) { SceneRenderer::draw(engine, c); }, force);
    // An unchanged frame leaves here, so a scene change is only taken up with the first picture
    // presented after it.
    if (!drawn) return false;
    window_.present();
    // The first picture of a new scene shows what it uses; what the last scene alone used goes.
    if (const void* scene = engine.activeScene(); scene != scene_) {
        // Before the first scene there is nothing to drop. The scene pointer is only compared,
        // never followed.
        if (scene_) canvas.dropUnusedSince(canvas.frame());
        scene_ = scene;
        settling_ = kSettlingFrames;
    }
    const Clock::time_point now = Clock::now();
    if (now >= nextMemoryLog_) {
        // The first presented frame finds the time still unset and merely starts the minute. Later
        // lines come at least 60 seconds apart, and none while the picture stands still.
        if (nextMemoryLog_ != Clock::time_point{})
            Log::line("textures: " + megabytes(canvas.textureBytes()) + " (peak " +
                      megabytes(canvas.peakTextureBytes()) + ")");
        nextMemoryLog_ = now + std::chrono::seconds(60);
    }
    return true;
}

void WindowFrames::logSummary() const {
    const Canvas& canvas = window_.canvas();
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "frames: %llu drawn, %llu unchanged and skipped; worst interval %.1f ms (%.2f periods) at frame "
                  "%llu (%llu later than 1.5 periods), %.1f ms while a scene started",
                  static_cast<unsigned long long>(recorder_.drawnFrames()),
                  static_cast<unsigned long long>(recorder_.skippedFrames()), worst_.count() * 1000,
                  worst_ / nominal_, static_cast<unsigned long long>(worstAt_),
                  static_cast<unsigned long long>(late_), worstSettling_.count() * 1000);
    Log::line(buf);
    Log::line("textures: " + megabytes(canvas.textureBytes()) + " at the end (peak " +
              megabytes(canvas.peakTextureBytes()) + ")");
    std::string held = "held at the peak:";
    for (const std::string& t : canvas.textureMemory().atPeak()) held += "\n  " + t;
    Log::line(held);
}

}  // namespace engine
