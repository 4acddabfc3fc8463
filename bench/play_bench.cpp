#include <benchmark/benchmark.h>

#include "board/BoardCheck.h"
#include "board/Fruit.h"
#include "levels/Data.h"
#include "board/GlobalValues.h"
#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Random.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "scenes/Scenes.h"

namespace {

// The play scene of level 17 (frozen and power tiles on the board), stepped until the first drop settled.
struct PlayScene {
    engine::Log::Capture quiet;
    engine::Engine eng;
    PlayScene() {
        engine::ProcessState::reset();
        engine::Random::seed(17);
        GlobalValues::Maps = Data::DefaultRecords();
        GlobalValues::level = 17;
        registerAllScenes(eng);
        eng.loadSceneNow("Play");
        for (int i = 0; i < 1200 && !BoardCheck::settled(); ++i) frame();
    }
    ~PlayScene() {
        engine::ProcessState::reset();
    }
    void frame() {
        eng.input().beginFrame();
        eng.frame(1.0f / 60);
    }
    // Clears ten tiles as a released ten-tile chain does: they flag themselves and the board refills.
    void clearTen() {
        int n = 0;
        for (int r = 0; r < 7 && n < 10; ++r)
            for (int c = 0; c < 7 && n < 10; ++c)
                if (Fruit* f = Fruit::of(BoardCheck::tileAt((r % 2) ? 6 - c : c, r))) {
                    f->Score = 20;
                    f->isDestroy = true;
                    ++n;
                }
    }
};

void BM_PlaySceneFrame_Settled(benchmark::State& state) {
    PlayScene s;
    for (auto _ : state) s.frame();
}
BENCHMARK(BM_PlaySceneFrame_Settled);

void BM_PlaySceneFrame_Refill(benchmark::State& state) {
    PlayScene s;
    s.clearTen();
    for (auto _ : state) {
        s.frame();
        // Clears again as soon as the board rests, so the timed frames stay within refills; the
        // clearing itself is left out of the time.
        if (BoardCheck::settled()) {
            state.PauseTiming();
            s.clearTen();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PlaySceneFrame_Refill);

}  // namespace
