#pragma once
// --record and --replay for the runner: opens the recording, makes a replayed run start as the
// recorded one did (from the data folder it started with, rebuilt in a temporary folder), feeds each
// frame from it and closes it.
#include <memory>
#include <string>

#include "app/Runner.h"
#include "platform/replay/Recording.h"

namespace engine {
class Engine;
class MemoryPrefs;
}  // namespace engine

class RunRecording {
public:
    RunRecording();
    ~RunRecording();  // a replay's temporary folder goes with it
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    // Before anything else of the run. A replay reads the whole recording, takes the recorded seed,
    // scene, level, autoplay and settings text into `o`, and makes a temporary data folder from the
    // recorded start state (level file, preferences) that `o.dataDir` then names.
    // Returns an exit status to stop with (2: another version, a damaged file, a bad combination of
    // options), or -1 to go on.
    int open(RunOptions& o);
    // The data folder is ready and the preferences are open (read from the folder): a recording
    // takes them as its start state and starts writing; both give the engine the recording, so the
    // game's clock and screen readings go through it. Returns an exit status to stop with (1: the
    // recording cannot be written), or -1.
    int attach(engine::Engine& e, const std::string& dataDir, const engine::MemoryPrefs& prefs);
    // After the platform's events, before the frame; false once a replay has played all its frames.
    static bool frame(engine::Engine& e, float& dt);
    // At the end of the run: closes a recording. Returns the wall time the report gives: the
    // recorded one in a replay, so that its report is the recorded run's. A recording that could
    // not be written is said on stderr and sets `status` to 1.
    double close(engine::Engine& e, double wallSeconds, int& status);
    // After the run's engine is gone: a replay's folder is kept as --replay-keep asks, or removed.
    // Returns false (said on stderr) when it cannot be kept.
    bool done();

private:
    const RunOptions* options_ = nullptr;
    std::unique_ptr<engine::Recording> recording_;
    engine::Recording::Header header_;  // recording: what it starts with, kept until attach
    std::string folder_;  // replay: the temporary data folder
};
