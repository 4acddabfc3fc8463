#pragma once
#include <cstdint>
#include <string>

struct RunOptions {
    bool headless = false;
    std::string dataDir;
    std::string settingsFile;
    std::string recordedSettings;  // a replay's settings, read from its recording instead of a file
    uint64_t seed = 0;
    std::string scene;  // name or build index; empty: index 0
    int level = 0;      // 0: keep the play state's own level
    long long frames = 0;
    double seconds = 0;
    bool autoplay = false;
    std::string autoplaySkill = "expert";  // novice, casual or expert
    bool verbose = false;  // the log goes to stderr as well as to its file
    std::string screenshot;
    std::string recordAudio;  // headless: a WAV of the mixed sound, written on exit
    std::string report;
    std::string printLevels;
    std::string record;  // write everything that reaches the game from outside to this file
    std::string replay;  // run from such a file instead, with no other input
    std::string replayKeep;  // a new folder the replay's data folder is left in at its end
    bool serveRuns = false;  // main: run the command lines on standard input instead (RunServer.h)
};

// Sets up the data folder, settings, back end and scenes, then runs the frame loop until the
// player quits or a frame/time limit is reached. Returns the process exit status.
int runGame(const RunOptions& options);
