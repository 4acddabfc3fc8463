// What a still screen (the level map, nothing moving) costs a window per frame it runs and skips,
// against what deciding to sleep instead costs: the window used to pay the first 60 times a second,
// it now pays the second once and sleeps until input.
#include <benchmark/benchmark.h>

#include <cmath>

#include "levels/Data.h"
#include "platform/core/Engine.h"
#include "platform/render/FrameRecorder.h"
#include "platform/core/Random.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "scenes/Scenes.h"

namespace {

using engine::Canvas;

struct StillMap {
    engine::Log::Capture quiet;
    engine::Engine eng;
    engine::HeadlessSurface surface{540, 960};
    engine::FrameRecorder recorder;
    StillMap() {
        engine::Random::seed(1);
        Data::maps = Data::DefaultRecords();
        registerAllScenes(eng);
        eng.loadSceneNow("map");
        surface.canvas().setWindowMode(true);
        for (int i = 0; i < 120; ++i) frame();  // past the fade and the start steps
    }
    ~StillMap() { Data::maps.reset(); }
    bool frame() {
        eng.input().beginFrame();
        eng.frame(1.0f / 60);
        return recorder.frame(surface.canvas(), [this](Canvas& c) { engine::SceneRenderer::draw(eng, c); });
    }
};

// The engine frame and the scene walked, its calls kept and compared, nothing drawn.
void BM_StillMapSkippedFrame(benchmark::State& state) {
    StillMap s;
    for (auto _ : state) benchmark::DoNotOptimize(s.frame());
    if (s.recorder.drawnFrames() != 1) state.SkipWithError("a frame of the still map was drawn");
}
BENCHMARK(BM_StillMapSkippedFrame)->Unit(benchmark::kMicrosecond);

// Asking the engine whether anything is due before the loop sleeps.
void BM_StillMapIdleCheck(benchmark::State& state) {
    StillMap s;
    for (auto _ : state) benchmark::DoNotOptimize(s.eng.nextChange());
    if (!std::isinf(s.eng.nextChange())) state.SkipWithError("the still map has something due");
}
BENCHMARK(BM_StillMapIdleCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
