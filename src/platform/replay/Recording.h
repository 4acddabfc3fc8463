#pragma once
// Record and replay of everything that reaches the game from outside: per frame the frame time and
// the pointer/key state after the platform's events, the play area of the window, web answers, and the wall
// clock and screen size where game logic reads them; plus the run's seed, settings, start scene and level,
// the game's version and the start state of its data folder (level file and preferences).
// docs/recording.md describes the file.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/RectF.h"
#include "platform/device/Input.h"
#include "platform/storage/OutputFile.h"
#include "platform/storage/Prefs.h"

namespace engine {

struct WebRequest;

class Recording {
public:
    static constexpr int kFormatVersion = 2;
    // A replay reads regular files of at most this size (a windowed run adds about 1 KB a second).
    static constexpr size_t kMaxFileBytes = 256u << 20;

    struct StartFile {
        std::string name;   // its path in the data folder, one of the names setStartFiles() gave
        std::string bytes;
    };

    struct Header {
        std::string game;  // the game's version
        uint64_t seed = 0;
        std::string scene;
        int level = 0;
        bool autoplay = false;
        std::string skill = "expert";
        std::string settings;  // the settings file's text, empty for none
        // The data folder as the run found it: the files present and every stored preference.
        std::vector<StartFile> files;
        std::vector<std::pair<std::string, Prefs::Value>> prefs;
    };

    // Opens `path` for writing (under a temporary name until finish()); empty on success, otherwise why not.
    std::string startRecording(const std::string& path, const Header& h);
    // The files of the data folder a recording may carry, by their paths in it: a replay refuses any
    // other name, so that a recording can only ever make these files.
    void setStartFiles(std::vector<std::string> names) { startFiles_ = std::move(names); }
    // Why a start scene would not do ("" when it will), as the command line checks --scene.
    void setSceneCheck(std::function<std::string(const std::string&)> check) { sceneCheck_ = std::move(check); }
    // Reads a whole recording. Empty on success; otherwise the reason, with the byte offset where the
    // file stops making sense. `wrongVersion` tells a file of another version from a damaged one.
    std::string startReplay(const std::string& path, const std::string& gameVersion, Header& h, bool& wrongVersion);

    bool recording() const { return out_.isOpen(); }
    bool replaying() const { return replay_; }

    // Once per frame, after the platform's events, before the frame: records the frame time, the
    // input and the play area in the window (its size changes with the window), or puts back the
    // recorded ones, the pointer moved from the recorded play area onto `area`.
    void frame(uint64_t frame, float& dt, Input& input, RectF area);
    // A wall-clock reading of game logic (100 ns ticks).
    uint64_t tick(uint64_t frame, uint64_t live);
    // A reading of the date in whole seconds (the reminders' clock): recorded, or the recorded one put back.
    int64_t wallSeconds(uint64_t frame, int64_t live);
    // A reading of the screen's size by game logic: recorded, or the recorded one put back.
    void screenSize(uint64_t frame, int& width, int& height);
    // A web answer that has arrived (recording).
    void webAnswer(uint64_t frame, const WebRequest& r);
    // Fills `r` when its recorded answer is due by `frame` (replay); answers come in request order.
    bool replayWebAnswer(uint64_t frame, WebRequest& r);

    // The run ended after `frames` frames: the closing line with the checksum, and the file under its
    // name. Empty on success, otherwise why the recording could not be written (no file is left then).
    std::string finish(uint64_t frames, double wallSeconds);
    // Replay: the recorded run's length and wall time.
    uint64_t recordedFrames() const { return endFrames_; }
    double recordedWallSeconds() const { return endWall_; }

    ~Recording();

    // The current engine's recording (Engine::setRecording), or null.
    static Recording* current();

private:
    void put(const std::string& s);

    struct Event {
        uint64_t frame = 0;
        enum Kind { Dt, In, Size, Tick, Screen, Wall, Web, Keys } kind = Dt;
        float dt = 0;
        Input::State in{};
        Input::NavState keys{};
        RectF area{};
        uint64_t tick = 0;
        int screenW = 0, screenH = 0;
        uint64_t count = 0;  // readings that gave `tick` (a wall entry's seconds)
        long status = 0;
        std::string url, body, error;
    };

    OutputFile out_;
    std::vector<std::string> startFiles_;
    std::function<std::string(const std::string&)> sceneCheck_;
    uint64_t hash_ = 1469598103934665603ull;
    bool replay_ = false;
    float lastDt_ = -1;
    Input::State lastIn_{};
    bool haveIn_ = false;
    Input::NavState lastKeys_{};
    RectF lastArea_{};
    uint64_t lastTick_ = 0;
    int lastScreenW_ = 0, lastScreenH_ = 0;
    // Seconds readings go on file as runs of equal ones, each written when the next differs.
    bool haveWall_ = false;
    int64_t wall_ = 0;
    uint64_t wallCount_ = 0;
    void putWall(uint64_t frame);
    std::deque<Event> frames_, ticks_, screens_, walls_, webs_;
    uint64_t endFrames_ = 0;
    double endWall_ = 0;
};

}  // namespace engine
