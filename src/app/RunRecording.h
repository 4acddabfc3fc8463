#pragma once
// --record and --replay for the runner: opens the recording, makes a replayed run start as the
// recorded one did, feeds each frame from it and closes it.
#include <memory>

#include "app/Runner.h"

namespace engine {
class Engine;
class Recording;
}  // namespace engine

class RunRecording {
public:
    // Before anything else of the run. A replay takes the recorded seed, scene, level, autoplay and
    // settings into `o` (the settings as text, in recordedSettings). Returns an exit status to
    // stop with (2: another version, a damaged file, a file that cannot be written), or -1 to go on,
    // with the recording in `into` when there is one.
    static int open(RunOptions& o, std::unique_ptr<engine::Recording>& into);
    // Gives the run's engine its recording; the game's clock readings then go through it.
    static void attach(engine::Engine& e, std::unique_ptr<engine::Recording> recording);
    // After the platform's events, before the frame; false once a replay has played all its frames.
    static bool frame(engine::Engine& e, float& dt);
    // At the end of the run: closes a recording. Returns the wall time the report gives: the
    // recorded one in a replay, so that its report is the recorded run's.
    static double close(engine::Engine& e, double wallSeconds);
};
