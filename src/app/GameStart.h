#pragma once
#include "app/Runner.h"

namespace engine {
class Engine;
}

// How the runner starts the game: the first scene (with the chosen level) and the autoplayer; and
// whether an autoplayed run has reached its end.
struct GameStart {
    static void apply(engine::Engine& engine, const RunOptions& options);
    static bool finished(engine::Engine& engine);
};
