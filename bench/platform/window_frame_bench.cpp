// What a window frame of the play screen costs on SDL's software renderer: the draw pass (with its
// draw calls and pixels written per frame as counters), a frame that is unchanged and skipped, and
// frames of a level being played, redrawn only where they changed as a window redraws them.
#include <benchmark/benchmark.h>

#include "board/BoardCheck.h"
#include "levels/Data.h"
#include "board/GlobalValues.h"
#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "platform/render/FrameRecorder.h"
#include "platform/core/Random.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "scenes/Scenes.h"
#include "flow/IngameTutorial.h"
#include "play/Autoplayer.h"

#include <chrono>

namespace {

using engine::Canvas;

// Level 1 in the play scene at the window's size, its tutorial closed, stepped until the first drop
// settled, art cropped as a window has it.
struct PlayScreen {
    engine::Log::Capture quiet;
    engine::Engine eng;
    engine::HeadlessSurface surface{540, 960};
    PlayScreen() {
        engine::ProcessState::reset();
        engine::Random::seed(1);
        GlobalValues::Maps = Data::DefaultRecords();
        GlobalValues::level = 1;
        registerAllScenes(eng);
        eng.loadSceneNow("Play");
        eng.input().beginFrame();
        eng.frame(1.0f / 60);
        if (auto* t = eng.findBehaviour<IngameTutorial>()) t->playButtonFun();  // the player's "GOT IT!"
        for (int i = 0; i < 1200 && !BoardCheck::settled(); ++i) {
            eng.input().beginFrame();
            eng.frame(1.0f / 60);
        }
        surface.canvas().setWindowMode(true);
        draw(surface.canvas());  // warm the caches
    }
    ~PlayScreen() {
        engine::ProcessState::reset();
    }
    void draw(Canvas& c) { engine::SceneRenderer::draw(eng, c); }
};

void BM_PlayScreenDrawPass(benchmark::State& state) {
    PlayScreen s;
    Canvas& c = s.surface.canvas();
    for (auto _ : state) s.draw(c);
    state.counters["draw_calls"] = static_cast<double>(c.stats().calls);
    state.counters["Mpixels"] = c.stats().pixels / 1e6;
    state.counters["overdraw"] = c.stats().pixels / (540.0 * 960.0);
}
BENCHMARK(BM_PlayScreenDrawPass)->Unit(benchmark::kMillisecond);

// The scene walked and its calls kept and compared, nothing drawn: what a still screen costs a frame.
void BM_PlayScreenSkippedFrame(benchmark::State& state) {
    PlayScreen s;
    engine::FrameRecorder rec;
    auto draw = [&s](Canvas& c) { s.draw(c); };
    rec.frame(s.surface.canvas(), draw);
    for (auto _ : state) benchmark::DoNotOptimize(rec.frame(s.surface.canvas(), draw));
    if (rec.drawnFrames() != 1) state.SkipWithError("an unchanged frame was drawn");
}
BENCHMARK(BM_PlayScreenSkippedFrame)->Unit(benchmark::kMicrosecond);

// The autoplayer plays level 1; each frame runs the engine and is then redrawn in part, on the still
// layer, as a software window does. Counters: the share of the picture drawn again, the share of
// frames drawn on the layer, and the milliseconds of a frame spent drawing (the rest is the game).
void BM_PlayedFrameRedrawnInPart(benchmark::State& state) {
    PlayScreen s;
    Autoplayer::install(s.eng);
    engine::FrameRecorder rec;
    rec.setPartial(true);
    auto draw = [&s](Canvas& c) { s.draw(c); };
    double drawing = 0;
    for (auto _ : state) {
        s.eng.input().beginFrame();
        s.eng.frame(1.0f / 60);
        const auto t0 = std::chrono::steady_clock::now();
        rec.frame(s.surface.canvas(), draw);
        drawing += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["redrawn_share"] = rec.outputPixels() > 0 ? rec.redrawnPixels() / rec.outputPixels() : 1;
    state.counters["on_layer_share"] = rec.drawnFrames() > 0 ? double(rec.layeredFrames()) / rec.drawnFrames() : 0;
    state.counters["draw_ms"] = frames > 0 ? drawing / frames : 0;
}
BENCHMARK(BM_PlayedFrameRedrawnInPart)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
