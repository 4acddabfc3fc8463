#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/headless/HeadlessSurface.h"
#include "platform/render/render.h"

using namespace engine;

namespace {

// One board's worth of tiles on the headless surface, textures already cached.
// Argument: 0 for upright tiles, 1 for tiles turned a few degrees each (the software renderer
// rotates through a temporary surface).
void BM_DrawBoardTiles(benchmark::State& state) {
    HeadlessSurface surface;
    Canvas& c = surface.canvas();
    const float turn = static_cast<float>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < 49; ++i)
            c.image("tile_" + std::to_string(i % 7 + 1), {20.f + (i % 7) * 72.f, 250.f + (i / 7) * 72.f, 70, 70},
                    turn * static_cast<float>(i));
    }
    state.SetItemsProcessed(state.iterations() * 49);
}
BENCHMARK(BM_DrawBoardTiles)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawCachedText(benchmark::State& state) {
    HeadlessSurface surface;
    Canvas& c = surface.canvas();
    TextStyle st;
    st.sizePx = 40;
    st.outline = true;
    for (auto _ : state) c.text("Score 12345\nTarget 9000", {0, 0, 540, 200}, st);
}
BENCHMARK(BM_DrawCachedText)->Unit(benchmark::kMicrosecond);

// What a window resize costs: a tile rasterised afresh at a new size.
void BM_RasteriseTile(benchmark::State& state) {
    HeadlessSurface surface;
    TextureCache& cache = surface.canvas().textures();
    const float px = static_cast<float>(state.range(0));
    for (auto _ : state) {
        cache.clear();
        benchmark::DoNotOptimize(cache.get("tile_6", px, px).texture);
    }
}
BENCHMARK(BM_RasteriseTile)->Arg(72)->Arg(144)->Arg(288)->Unit(benchmark::kMicrosecond);

void BM_FullFrameBackground(benchmark::State& state) {
    HeadlessSurface surface;
    Canvas& c = surface.canvas();
    for (auto _ : state) {
        c.clear({0, 0, 0, 1});
        c.image("bg_1", c.playArea());
    }
}
BENCHMARK(BM_FullFrameBackground)->Unit(benchmark::kMicrosecond);

}  // namespace
