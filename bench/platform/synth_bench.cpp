#include "platform/audio/Synth.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

// Names starting with "music_" are returned for true and all the others for false, so the two
// calls split the list without overlap.
std::vector<std::string> soundNames(bool music) {
    std::vector<std::string> out;
    for (const std::string& n : engine::Synth::names())
        if (n.starts_with("music_") == music) out.push_back(n);
    return out;
}

}  // namespace

// Every effect, as the game renders them on first play (the music is rendered on a worker instead).
static void BM_RenderAllEffects(benchmark::State& state) {
    const std::vector<std::string> names = soundNames(false);
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(engine::Synth::render(n).samples.data());
}
BENCHMARK(BM_RenderAllEffects)->Unit(benchmark::kMillisecond);

static void BM_RenderSound(benchmark::State& state, const char* name) {
    // Overwritten on each pass, not summed, so the counter gives the size of one clip: 500,000
    // samples of two bytes make 1 MB.
    size_t bytes = 0;
    for (auto _ : state) {
        engine::PcmClip c = engine::Synth::render(name);
        bytes = c.samples.size() * sizeof(int16_t);
        benchmark::DoNotOptimize(c.samples.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;  // what the rendered clip holds
}
BENCHMARK_CAPTURE(BM_RenderSound, click, "click")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderSound, thaw, "thaw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderSound, music_menu, "music_menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSound, music_play, "music_play")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderSound, music_play2, "music_play2")->Unit(benchmark::kMillisecond);

// One device buffer (1024 frames) of the mixer with music and ten effects sounding, limiter included.
static void BM_MixMusicAndTenEffects(benchmark::State& state) {
    engine::Mixer m;
    const engine::PcmClip music = engine::Synth::render("music_play"), chain = engine::Synth::render("chain");
    auto looped = m.prepare(music, true), effect = m.prepare(chain, true);
    // Two channels of 1024 frames, hence 2048 samples.
    std::vector<int16_t> out(2 * 1024);
    m.play(looped, 1, true);
    // Effects that have ended are replaced before the next mix, so each buffer is mixed with at
    // least eleven voices, the music being one.
    for (auto _ : state) {
        while (m.voiceCount() < 11) m.play(effect, 1, false);
        m.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixMusicAndTenEffects)->Unit(benchmark::kMicrosecond);

// Ten seconds of each theme made as it plays, in the audio device's buffers of 1024 frames: what the
// audio thread spends on the music of a screen that stands still.
static void BM_StreamMusic(benchmark::State& state, const char* name) {
    const engine::PcmClip clip = engine::Synth::stream(name);
    std::vector<int16_t> out(size_t(clip.channels) * 1024);
    for (auto _ : state) {
        auto reader = clip.source->open();
        for (int i = 0; i < 10 * clip.sampleRate / 1024; ++i) reader->read(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_StreamMusic, music_menu, "music_menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamMusic, music_play, "music_play")->Unit(benchmark::kMillisecond);
