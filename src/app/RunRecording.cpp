/*
 * Carries a recorded or replayed run from its options to its end. For a replay, open() rebuilds
 * the recorded start state in a temporary folder and overwrites the run's options with the
 * recorded ones; for a recording it only fills the header. attach() completes that header from the
 * data folder, hands the recording to the engine and routes clock and screen readings through it.
 * From then on frame() and close() reach it through the engine, and both pass straight through
 * when there is none. The calls must come in the order open, attach, frame, close, done, with the
 * engine destroyed before done.
 */
#include "app/RunRecording.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/CommandLine.h"
#include "levels/FileUtils.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/WallClock.h"
#include "platform/replay/Recording.h"
#include "platform/storage/OutputFile.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/UiSystem.h"
#include "session/Settings.h"
#include "scenes/Scenes.h"

namespace fs = std::filesystem;

namespace {

// The clock callbacks get no engine argument, so the frame number comes from the active one.
uint64_t frameNow() { return engine::Engine::active().frameCount(); }

// A start file's path in the data folder.
std::string inDataFolder(const std::string& path) {
    const std::string& folder = engine::Files::dataFolder();
    // With the folder "/d", "/d/a/b" becomes "a/b"; a path outside the folder is returned
    // unchanged. The added slash keeps "/data/x" from matching "/d".
    return path.compare(0, folder.size() + 1, folder + "/") == 0 ? path.substr(folder.size() + 1) : path;
}

// The files of the data folder that make a run's start state: the level file and its backup.
std::vector<std::string> startFiles() {
    const std::string level = FileUtils::LevelFilePath();
    return {inDataFolder(level), inDataFolder(FileUtils::BackupPath(level))};
}

constexpr size_t kLargestStartFile = 16u << 20;  // as large as a level file the game reads

// The recorded start state (level files and preferences), made into a fresh data folder at `folder`;
// empty or why not. The settings are read from the recording's text and need no file.
std::string makeFolder(const std::string& folder, const engine::Recording::Header& h) {
    std::string why;
    for (const auto& f : h.files) {
        const fs::path to = fs::path(folder) / f.name;
        // A name may hold subfolders, so the parent is made for each file rather than once.
        if (!engine::Files::createFolder(to.parent_path().string()))
            return "cannot make " + to.parent_path().string();
        if (!engine::OutputFile::writeWhole(to.string(), f.bytes, &why)) return why;
    }
    // Without recorded preferences no database is made. The store lives only in this block, so it
    // is closed before the run opens the same file.
    if (!h.prefs.empty()) {
        engine::SqlitePrefs prefs((fs::path(folder) / "prefs.db").string());
        if (!prefs.isPersistent()) return "cannot make the preferences in " + folder;
        for (const auto& [key, value] : h.prefs) {
            // The type is kept as recorded. std::get throws on anything but a string here, so a
            // new kind of value needs its own branch above it.
            if (const auto* i = std::get_if<int64_t>(&value)) prefs.setInt64(key, *i);
            else if (const auto* fl = std::get_if<float>(&value)) prefs.setFloat(key, *fl);
            else prefs.setString(key, std::get<std::string>(value));
        }
        if (!prefs.commit()) return "cannot write the preferences in " + folder;
    }
    return {};
}

}  // namespace

RunRecording::RunRecording() = default;

RunRecording::~RunRecording() {
    // The recording goes before the folder. The error code overload keeps a failed removal from
    // throwing out of the destructor.
    recording_.reset();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

int RunRecording::open(RunOptions& o) {
    // Only the pointer is kept: the caller's options must stay alive until attach() and done()
    // have read them.
    options_ = &o;
    if (!o.replayKeep.empty() && o.replay.empty()) {
        std::cerr << "--replay-keep goes with --replay\n";
        return 2;
    }
    // recording_ stays empty for a plain run, which makes attach() return at once.
    if (o.record.empty() && o.replay.empty()) return -1;
    if (!o.record.empty() && !o.replay.empty()) {
        std::cerr << "--record and --replay cannot be used together\n";
        return 2;
    }
    if (o.record.empty()) {
        // A replay starts from the data folder the recording carries and leaves every other alone.
        if (!o.dataDir.empty()) {
            std::cerr << "--replay plays in a data folder made from the recording and cannot be given --data-dir "
                         "(--replay-keep DIR keeps the folder the replay leaves)\n";
            return 2;
        }
        struct stat st {};
        std::error_code ec;
        // lstat does not follow links, so even a dangling link counts as already there.
        if (!o.replayKeep.empty() && ::lstat(o.replayKeep.c_str(), &st) == 0) {
            std::cerr << "--replay-keep " << o.replayKeep << ": already there; name a new folder\n";
            return 2;
        }
        // For "a/b" the folder "a" must exist; a bare "b" has an empty parent and means the
        // current folder. Checked now, so that a whole replay is not played before the mistake
        // shows.
        if (const fs::path parent = fs::path(o.replayKeep).parent_path();
            !o.replayKeep.empty() && !parent.empty() && !fs::is_directory(parent, ec)) {
            std::cerr << "--replay-keep " << o.replayKeep << ": no folder " << parent.string() << " to make it in\n";
            return 2;
        }
    }
    // Held locally and moved into recording_ only on success, so a failed open() leaves that
    // member empty.
    auto active = std::make_unique<engine::Recording>();
    active->setStartFiles(startFiles());
    active->setSceneCheck(unknownSceneMessage);
    engine::Recording::Header& h = header_;
    if (!o.replay.empty()) {
        bool wrongVersion = false;
        if (std::string err = active->startReplay(o.replay, CommandLine::version(), h, wrongVersion); !err.empty()) {
            std::cerr << err << "\n";
            return 2;
        }
        std::error_code ec;
        // mkdtemp replaces the six X's in place, so the string then holds the real folder name.
        std::string pattern = (fs::temp_directory_path(ec) / "plumtangle-replay-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {
            std::cerr << "cannot make a folder for the replay in " << fs::temp_directory_path(ec).string() << "\n";
            return 1;
        }
        // Set before the folder is filled, so the destructor also removes a half-made one.
        folder_ = pattern;
        if (std::string err = makeFolder(folder_, h); !err.empty()) {
            std::cerr << "cannot make the replay's data folder: " << err << "\n";
            return 1;
        }
        o.dataDir = folder_;
        o.seed = h.seed;
        o.scene = h.scene;
        o.level = h.level;
        o.autoplay = h.autoplay;
        o.autoplaySkill = h.skill;
        // The recorded settings are read from the recording itself: no file is written for them.
        o.settingsFile.clear();
        o.recordedSettings = h.settings;
        recording_ = std::move(active);
        return -1;
    }
    // Files and preferences are still missing from the header: the data folder is not ready until
    // attach().
    h.game = CommandLine::version();
    h.seed = o.seed;
    h.scene = o.scene;
    h.level = o.level;
    h.autoplay = o.autoplay;
    h.skill = o.autoplaySkill;
    if (!o.settingsFile.empty()) {
        std::string why;
        const auto text = engine::Files::readAll(o.settingsFile, &why, Settings::kMaxFileBytes);
        if (!text) {
            std::cerr << "Bad settings file: " << why << "\n";
            return 2;
        }
        h.settings.assign(text->begin(), text->end());
    }
    recording_ = std::move(active);
    return -1;
}

int RunRecording::attach(engine::Engine& e, const std::string& dataDir, const engine::MemoryPrefs& prefs) {
    if (!recording_) return -1;
    if (!recording_->replaying()) {
        engine::Recording::Header& h = header_;
        h.files.clear();
        for (const std::string& name : startFiles()) {
            // Only what the game itself would read: a regular file of a size it takes.
            if (auto bytes = engine::Files::readAll((fs::path(dataDir) / name).string(), nullptr, kLargestStartFile))
                h.files.push_back({name, std::string(bytes->begin(), bytes->end())});
        }
        h.prefs.assign(prefs.values().begin(), prefs.values().end());
        if (std::string err = recording_->startRecording(options_->record, h); !err.empty()) {
            std::cerr << err << "\n";
            return 1;
        }
    }
    // recording_ is null from here on. The callbacks below look the recording up at each call and
    // give the live value when there is none.
    e.setRecording(std::move(recording_));
    engine::WallClock::readTicksThrough([](uint64_t live) {
        engine::Recording* r = engine::Recording::current();
        return r ? r->tick(frameNow(), live) : live;
    });
    // The reminders' clock: a window reads the system's, a headless run its own game time.
    engine::WallClock::readSecondsThrough([](int64_t live) {
        engine::Recording* r = engine::Recording::current();
        return r ? r->wallSeconds(frameNow(), live) : live;
    });
    // The screen's size shapes the board (and a window's differs from machine to machine).
    engine::Device& device = e.device();
    // The capture copies the handler already installed, so a window must set its own before
    // attach(). A headless run has none and gets 540 by 960.
    device.screenSizeHandler = [live = device.screenSizeHandler](int& w, int& h) {
        if (live) live(w, h);
        else w = 540, h = 960;
        if (engine::Recording* r = engine::Recording::current()) r->screenSize(frameNow(), w, h);
    };
    return -1;
}

bool RunRecording::frame(engine::Engine& e, float& dt) {
    engine::Recording* active = e.recording();
    if (!active) return true;
    // With 100 recorded frames, the call that finds the engine's count at 100 ends the run before
    // another frame is played.
    if (active->replaying() && e.frameCount() >= active->recordedFrames()) return false;
    active->frame(e.frameCount(), dt, e.input(), engine::UiSystem::of(e).playArea());
    return true;
}

double RunRecording::close(engine::Engine& e, double wallSeconds, int& status) {
    engine::Recording* active = e.recording();
    if (!active) return wallSeconds;
    // Read before the engine lets go of the recording, after which `active` must not be used.
    const double reported = active->replaying() ? active->recordedWallSeconds() : wallSeconds;
    if (std::string err = active->finish(e.frameCount(), wallSeconds); !err.empty()) {
        std::cerr << err << "\n";
        status = 1;
    }
    e.setRecording(nullptr);
    return reported;
}

bool RunRecording::done() {
    if (folder_.empty() || !options_ || options_->replayKeep.empty()) return true;
    std::error_code ec;
    // A rename cannot cross file systems; any failure leads to the copy below.
    fs::rename(folder_, options_->replayKeep, ec);
    if (ec) {
        // Another file system: copied instead.
        ec.clear();
        fs::copy(folder_, options_->replayKeep, fs::copy_options::recursive, ec);
    }
    if (ec) {
        std::cerr << "cannot keep the replay's data folder as " << options_->replayKeep << ": " << ec.message() << "\n";
        return false;
    }
    // After a rename nothing is left to remove. After a copy the original still exists, so folder_
    // stays set and the destructor deletes it.
    if (!fs::exists(folder_)) folder_.clear();
    return true;
}
