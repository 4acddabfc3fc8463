// What a window frame of the play screen costs on SDL's software renderer: the draw pass (with its
// draw calls and pixels written per frame as counters), and a frame that is unchanged and skipped.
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

}  // namespace
