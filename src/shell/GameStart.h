#pragma once
#include "shell/Runner.h"

namespace engine {
class Engine;
}

// What the runner asks of the game: the first scene (with the chosen level), the autoplayer, and
// whether an autoplayed run has reached its end.
struct GameStart {
    static void apply(engine::Engine& engine, const RunOptions& options);
    static bool finished(engine::Engine& engine);
    // The autoplayer has played what it was to play: the run ends after this frame.
    static void endAutoplay(engine::Engine& engine);

    bool autoplayDone = false;  // one per run, kept by its engine
};
