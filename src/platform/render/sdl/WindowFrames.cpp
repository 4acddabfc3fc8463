#include "platform/render/sdl/WindowFrames.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/render/Afterimages.h"
#include "platform/render/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/TurnGrain.h"
#include "platform/storage/Log.h"
#include "platform/render/sdl/SdlWindow.h"

namespace engine {

namespace {

std::string megabytes(size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return buf;
}

}  // namespace

namespace {

double seconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

std::chrono::steady_clock::time_point timePoint(double s) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s)));
}

double capPeriod(const SdlWindow& window, int maxFps, double nominal) {
    // Where vsync does hold presents back it sets the beat; the cap then only stops frames that are
    // not presented (unchanged ones) from running ahead, so it sits a little above the refresh rate
    // and never makes a frame miss its vertical blank.
    const int refresh = window.refreshRate();
    const bool vsyncSets = window.vsync() && (maxFps <= 0 || (refresh > 0 && maxFps >= refresh));
    return vsyncSets ? nominal * 0.9 : nominal;
}

int targetFps(const SdlWindow& window, int maxFps) {
    const int refresh = window.refreshRate();
    return maxFps > 0 ? maxFps : refresh > 0 ? refresh : 60;
}

}  // namespace

WindowFrames::WindowFrames(SdlWindow& window, int maxFps, bool pace)
    : window_(window),
      pacer_(capPeriod(window, maxFps, 1.0 / targetFps(window, maxFps)), 1.0 / targetFps(window, maxFps),
             {[] { return seconds(Clock::now()); }, [](double until) { std::this_thread::sleep_until(timePoint(until)); },
              [&window](double until) { return window.waitForEvent(until - seconds(Clock::now())); }}),
      pace_(pace) {
    const int refresh = window.refreshRate();
    Log::line("window: frame cap " + std::to_string(targetFps(window, maxFps)) + " fps" +
              (pacer_.period() < pacer_.nominal() ? " (vsync)" : "") + ", display refresh " +
              (refresh > 0 ? std::to_string(refresh) + " Hz" : "unknown"));
}

void WindowFrames::note(double interval) {
    const bool settling = settling_ > 0;
    if (settling) --settling_;
    if (interval > worst_.count()) {
        worst_ = Seconds(interval);
        worstAt_ = frames_;
    }
    if (interval <= pacer_.nominal() * 1.5) return;
    ++late_;
    if (settling) ++lateSettling_;
    if (late_ > 60) return;
    // The frame before ran from lastStart_ to the start of this one: its events and engine frame up to
    // showBegan_, drawing to drawn_, presenting to presented_, then the wait.
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const bool timed = showBegan_ >= lastStart_;
    char buf[200];
    if (timed && presented_ >= showBegan_)
        std::snprintf(buf, sizeof buf,
                      "frames: frame %llu started %.1f ms after the one before (its events and engine frame %.1f ms, "
                      "drawing %.1f ms, presenting %.1f ms)%s",
                      static_cast<unsigned long long>(frames_), interval * 1000, ms(showBegan_ - lastStart_),
                      ms(drawn_ - showBegan_), ms(presented_ - drawn_), settling ? ", as a scene started" : "");
    else
        std::snprintf(buf, sizeof buf, "frames: frame %llu started %.1f ms after the one before%s",
                      static_cast<unsigned long long>(frames_), interval * 1000,
                      settling ? ", as a scene started" : "");
    Log::line(buf);
}

FramePacer::Frame WindowFrames::waitForNextFrame(double idleSeconds) {
    if (!pace_) {
        const Clock::time_point now = Clock::now();
        FramePacer::Frame f;
        f.dt = static_cast<float>(frames_ == 0 ? pacer_.nominal()
                                               : std::min(FramePacer::kLongestFrame, Seconds(now - lastStart_).count()));
        if (frames_ > 0) note(Seconds(now - lastStart_).count());
        lastStart_ = now;
        ++frames_;
        return f;
    }
    const FramePacer::Frame f = pacer_.next(drewLast_ ? 0 : idleSeconds);
    if (frames_ > 0) note(f.interval);
    lastStart_ = Clock::now();
    ++frames_;
    return f;
}

bool WindowFrames::show(Engine& engine) {
    Canvas& canvas = window_.canvas();
    showBegan_ = Clock::now();
    engine.state<TurnGrain>().stepped = canvas.rasterPolicy().windowArt;
    // A scene loaded at the end of this frame has not run its start steps: the picture on screen
    // stays until it has, instead of one frame of every panel it builds.
    if (engine.sceneStarting()) {
        drewLast_ = false;
        drawn_ = presented_ = showBegan_;
        return false;
    }
    const bool force = window_.takeRedrawRequest();
    if (const void* scene = engine.activeScene(); scene != scene_ && scene != prepared_) {
        SceneRenderer::prepareFirstPicture(engine, canvas);
        prepared_ = scene;
    }
    recorder_.setPartial(canvas.rasterPolicy().partialRedraw);
    const bool drawn = recorder_.frame(canvas, [&engine](Canvas& c) { SceneRenderer::draw(engine, c); }, force);
    drewLast_ = drawn;
    drawn_ = Clock::now();
    presented_ = drawn_;
    if (!drawn) return false;
    window_.present(recorder_.changed());
    presented_ = Clock::now();
    // A panel's last picture has faded out: the art it alone drew goes with it (a panel may be
    // as large as the window), not when the budget runs out.
    if (Afterimages::of(engine).takeEndedGhost()) canvas.dropUndrawnSince(canvas.frame());
    // The first picture of a new scene shows what it uses; what the last scene alone used goes.
    if (const void* scene = engine.activeScene(); scene != scene_) {
        if (scene_) canvas.dropUnusedSince(canvas.frame());
        scene_ = scene;
        settling_ = kSettlingFrames;
        // What the scene may show later (a panel, a tutorial page) is made while this picture is seen.
        if (const int n = SceneRenderer::prefetchHidden(engine, canvas))
            Log::line("art made ahead: " + std::to_string(n) + " hidden images");
    }
    const Clock::time_point now = Clock::now();
    if (now >= nextMemoryLog_) {
        if (nextMemoryLog_ != Clock::time_point{})
            Log::line("textures: " + megabytes(canvas.textureBytes()) + " (peak " +
                      megabytes(canvas.peakTextureBytes()) + ")");
        nextMemoryLog_ = now + std::chrono::seconds(60);
    }
    return true;
}

WindowFrames::KeptCheck WindowFrames::checkKeptPicture() {
    // A GPU may round a blend one level apart when it draws a picture in other pieces: a pixel differs
    // when a channel is off by more than that.
    auto apart = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
            if (d > kRounding || d < -kRounding) return true;
        }
        return false;
    };
    Canvas& canvas = window_.canvas();
    SDL_Renderer* renderer = canvas.renderer();
    int w = 0, h = 0;
    KeptCheck out;
    if (!renderer || recorder_.drawnFrames() == 0 || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return out;
    std::vector<uint32_t> kept(static_cast<size_t>(w) * h), whole(kept.size());
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, kept.data(), w * 4) != 0) return out;
    recorder_.redrawWhole(canvas);
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, whole.data(), w * 4) == 0;
    window_.present();
    if (!read) return out;
    out.differing = 0;
    out.x0 = w, out.y0 = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (!apart(kept[i], whole[i])) continue;
            ++out.differing;
            out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
            out.x1 = std::max(out.x1, x + 1), out.y1 = std::max(out.y1, y + 1);
        }
    if (out.differing == 0) out.x0 = out.y0 = 0;
    return out;
}

void WindowFrames::logSummary() const {
    const Canvas& canvas = window_.canvas();
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "frames: %llu drawn (%llu in part, %.1f %% of their pixels), %llu unchanged and skipped, %llu sleeps (%llu ended by input) over %.1f s; "
                  "worst interval %.1f ms (%.2f periods) at frame %llu; %llu later than 1.5 periods (%llu as a "
                  "scene started)",
                  static_cast<unsigned long long>(recorder_.drawnFrames()),
                  static_cast<unsigned long long>(recorder_.partialFrames()),
                  recorder_.outputPixels() > 0 ? 100.0 * recorder_.redrawnPixels() / recorder_.outputPixels() : 100.0,
                  static_cast<unsigned long long>(recorder_.skippedFrames()),
                  static_cast<unsigned long long>(pacer_.sleeps()), static_cast<unsigned long long>(pacer_.eventWakes()),
                  pacer_.sleptSeconds(), worst_.count() * 1000, worst_.count() / pacer_.nominal(),
                  static_cast<unsigned long long>(worstAt_), static_cast<unsigned long long>(late_),
                  static_cast<unsigned long long>(lateSettling_));
    Log::line(buf);
    Log::line("textures: " + megabytes(canvas.textureBytes()) + " at the end (peak " +
              megabytes(canvas.peakTextureBytes()) + ")");
    if (const auto& disk = canvas.textures().diskCache())
        Log::line("textures: " + std::to_string(disk->hits()) + " read from the cache folder, " +
                  std::to_string(disk->written()) + " written to it so far, " + std::to_string(disk->rejected()) +
                  " entries there ignored as unsound");
    std::string held = "held at the peak:";
    for (const std::string& t : canvas.textureMemory().atPeak()) held += "\n  " + t;
    Log::line(held);
}

}  // namespace engine
