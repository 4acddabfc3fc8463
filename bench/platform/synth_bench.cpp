#include "platform/Synth.h"

#include <benchmark/benchmark.h>

// What loading every sound costs at start-up.
static void BM_RenderAllSounds(benchmark::State& state) {
    std::vector<std::string> names = engine::Synth::names();
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(engine::Synth::render(n).samples.data());
}
BENCHMARK(BM_RenderAllSounds)->Unit(benchmark::kMillisecond);

static void BM_RenderSound(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::Synth::render(name).samples.data());
}
BENCHMARK_CAPTURE(BM_RenderSound, click, "click")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderSound, thaw, "thaw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderSound, music_menu, "music_menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSound, music_play, "music_play")->Unit(benchmark::kMillisecond);
