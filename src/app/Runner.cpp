#include "app/Runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "levels/PlayReport.h"
#include "levels/FileUtils.h"
#include "platform/audio/AudioDevice.h"
#include "platform/device/Device.h"
#include "platform/core/Engine.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/OutputFile.h"
#include "platform/core/Random.h"
#include "platform/replay/Recording.h"
#include "platform/render/RasterDiskCache.h"
#include "platform/render/SceneRenderer.h"
#include "platform/device/WallClock.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Files.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/render/WakeCheck.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/render/sdl/WindowFrames.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/StopSignal.h"
#include "scenes/Scenes.h"
#include "app/GameStart.h"
#include "app/RunRecording.h"
#include "session/Settings.h"
#include "app/UserFolders.h"
#include "shell/SoundVolumes.h"
#include "shell/WindowPlacement.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "shell/WebPage.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefsFile = "prefs.db";

std::string defaultDataFolder(bool& perUser) {
    const std::string s = engine::SdlWindow::userDataFolder("Plumtangle", "plumtangle");
    perUser = !s.empty();
    if (perUser) return s;
    // No per-user folder (HOME unset, or XDG_DATA_HOME naming a file): the current folder's, where earlier runs
    // of such a setup kept their progress too, and the player is told where that is.
    std::error_code ec;
    const fs::path here = fs::absolute("plumtangle-data", ec);
    const std::string folder = ec ? "./plumtangle-data" : here.string();
    engine::Log::warning("No per-user data folder (" + engine::SdlWindow::lastError() + "); progress is stored in " +
                         folder + " (--data-dir chooses another)");
    return folder;
}

// The folder must exist and take a file; a message says why not.
std::string prepareDataFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create the data folder " + dir + ": " + ec.message();
    // Held until the process ends; a second copy on the folder stops here, before it has touched anything.
    if (std::string busy = engine::FolderLock::acquire(dir); !busy.empty()) return busy;
    // Better no start than a run whose preferences are silently dropped at exit.
    if (std::string why = engine::SqlitePrefs::unusablePath((fs::path(dir) / kPrefsFile).string()); !why.empty())
        return "cannot keep preferences in the data folder " + dir + ": " + why + "; choose a shorter one with --data-dir";
    // A fresh name of our own (mkstemp creates it exclusively, so no link or FIFO left in the folder is
    // followed or opened), removed again at once.
    std::string probe = (fs::path(dir) / ".write-test-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return "cannot write into the data folder " + dir + ": " + std::strerror(errno);
    const bool written = ::write(fd, "ok", 2) == 2;
    const int err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return "cannot write into the data folder " + dir + ": " + std::strerror(err);
    return {};
}

void draw(engine::Engine& engine, engine::Canvas& canvas) { engine::SceneRenderer::draw(engine, canvas); }

// Window art made in earlier runs, in the per-user cache folder (every run shares it, whatever its data
// folder: an entry is known by what it was made of). PLUMTANGLE_RASTER_CACHE=off, or no home folder,
// makes every run rasterise afresh.
std::shared_ptr<engine::RasterDiskCache> rasterCache() {
    if (const char* off = std::getenv("PLUMTANGLE_RASTER_CACHE"); off && (std::string_view(off) == "off" || std::string_view(off) == "0"))
        return nullptr;
    const std::string folder = UserFolders::cacheFolder();
    if (folder.empty()) return nullptr;
    return std::make_shared<engine::RasterDiskCache>(fs::path(folder) / "rasters");
}

// One run: the back end, the engine with the run's systems (preferences, sound, settings...) and what
// the frame loop carries from one frame to the next.
struct Session {
    Session(const RunOptions& options, const std::string& dataDir, const Settings& settings,
            std::unique_ptr<RunRecording> recording)
        : o(options),
          dataDir(dataDir),
          recording(std::move(recording)),
          prefs(engine.setPrefs(std::make_unique<engine::SqlitePrefs>((fs::path(dataDir) / kPrefsFile).string()))),
          audio(engine.setAudio(std::make_unique<engine::AudioDevice>())) {
        engine.state<Settings>() = settings;
        prefs.onWriteFailure = [] { engine::ShareSheet::showNotice(FileUtils::kSaveFailedNotice); };
    }

    int open();
    bool frame();  // false once the run is over
    int finish();  // screenshot, report and shutdown; the exit status

    RunOptions o;
    std::string dataDir;
    std::unique_ptr<RunRecording> recording;  // outlives the engine: a replay's data folder is in it
    engine::Engine engine;
    engine::SqlitePrefs& prefs;
    engine::AudioDevice& audio;
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::WindowFrames> frames;
    std::unique_ptr<engine::HeadlessSurface> surface;
    std::unique_ptr<engine::WakeCheck> wakeCheck;  // headless, with the checkWakeUps setting
    std::chrono::steady_clock::time_point wallStart;
};

int Session::open() {
    engine::Random::seed(o.seed);
    SoundVolumes::apply();
    if (o.headless) {
        audio.setRecording(true);
        audio.setCapturing(!o.recordAudio.empty());
        audio.setClock([this] { return engine.clock().time; });
        // Outside input that would make runs differ: web answers arrive within the frame they are asked in,
        // and the date and time follow the game clock.
        engine::WebClient::of(engine).waitForAnswers = true;
        engine::WallClock::followGameTime([this] { return engine.clock().time; });
        if (Settings::current().checkWakeUps) {
            surface = std::make_unique<engine::HeadlessSurface>();
            if (surface->ok()) wakeCheck = std::make_unique<engine::WakeCheck>();
            else engine::Log::error("checkWakeUps: no surface to draw the frames on");
        }
    } else {
        engine::SdlWindow::Options wo;
        wo.renderer = engine.state<Settings>().renderer;
#ifdef __EMSCRIPTEN__
        wo.vsync = false;  // the browser paces the frames itself
#endif
        window = std::make_unique<engine::SdlWindow>(wo);
        if (!window->ok()) {
            engine::Log::error("Could not open a window (" + engine::SdlWindow::lastError() + "); try --headless");
            return 1;
        }
#ifndef __EMSCRIPTEN__
        // The browser has no cache folder: its art is rasterised in each page.
        if (auto disk = rasterCache()) window->canvas().textures().setDiskCache(std::move(disk));
#endif
#ifdef __EMSCRIPTEN__
        frames = std::make_unique<engine::WindowFrames>(*window, engine.state<Settings>().maxFps, false);
#else
        frames = std::make_unique<engine::WindowFrames>(*window, engine.state<Settings>().maxFps);
#endif
        engine::Device& device = engine.device();
        device.openUrlHandler = [w = window.get()](const std::string& url) { return w->openUrl(url); };
        // The game's screen is the 9:16 area it is letterboxed into, not the wide desktop display
        // (whose shape made the loading screen's logo grow past the play area).
        device.screenSizeHandler = [w = window.get()](int& wd, int& ht) {
            if (!w->screenSize(wd, ht)) wd = 540, ht = 960;
            const engine::RectF pa = engine::Canvas::playAreaFor(static_cast<float>(wd), static_cast<float>(ht));
            wd = static_cast<int>(pa.w + 0.5f);
            ht = static_cast<int>(pa.h + 0.5f);
        };
        device.keepScreenOnHandler = [] { engine::SdlWindow::keepScreenOn(); };
        WindowPlacement::restore(*window);
        // The device opens once the first picture is up (see frame()).
        audio.openLater();
    }

    if (const int status = recording->attach(engine, dataDir, prefs); status >= 0) return status;
    registerAllScenes(engine);
    GameStart::apply(engine, o);
    wallStart = std::chrono::steady_clock::now();
    return 0;
}

bool Session::frame() {
    float dt = 1.0f / 60;
    if (frames) {
        // A recording keeps one frame time per frame and nothing in between, so a recorded or replayed
        // run never sleeps through frames.
        double idle = frames->maySleep() && !engine::Recording::current() ? engine.nextChange() : 0;
        // A run of limited length wakes when its game time runs out, even on a still screen, and a run
        // of so many frames runs each of them.
        if (o.seconds > 0) idle = std::min(idle, engine.unscaledSecondsFor(o.seconds - engine.clock().time));
        if (o.frames > 0) idle = 0;
        const engine::FramePacer::Frame f = frames->waitForNextFrame(idle);
        engine.skipIdleTime(f.idle);
        dt = f.dt;
    }
    engine.input().beginFrame();
    if (window && !window->pumpEvents(engine.input())) return false;
#ifdef __EMSCRIPTEN__
    if (WebPage::takeBack()) engine.input().scriptBack();
#endif
    if (!RunRecording::frame(engine, dt)) return false;
    engine.frame(dt);
    audio.pump();
    prefs.commit();  // what the frame stored, in one transaction
#ifdef __EMSCRIPTEN__
    const bool shown = frames && frames->show(engine);
    if (shown) WebPage::frameShown(engine.activeSceneName(), !frames->recorder().changed().empty());
#else
    const bool shown = frames && frames->show(engine);
#endif
    if (shown) {
        // What the first picture need not wait for: nothing once done.
        audio.startDevice();
        window->startPads();
    }
    if (wakeCheck)
        if (const std::string miss = wakeCheck->afterFrame(engine, surface->canvas(),
                                                           [this](engine::Canvas& c) { draw(engine, c); });
            !miss.empty())
            engine::Log::error("A frame a window would have slept through changed the picture: " + miss);
    if (engine::Device::quitRequested() || engine::StopSignal::received()) return false;
    if (o.frames > 0 && (long long)engine.frameCount() >= o.frames) return false;
    if (o.seconds > 0 && engine.clock().time + 1e-6 >= o.seconds) return false;
    return !GameStart::finished(engine);
}

int Session::finish() {
    int status = 0;
    const double wall = recording->close(
        engine, std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(), status);
    if (frames) frames->logSummary();
    if (wakeCheck && wakeCheck->misses() > 0) status = 1;
    if (!o.screenshot.empty()) {
        engine::Canvas* canvas = nullptr;
        if (window) {
            canvas = &window->canvas();
        } else {
            surface = std::make_unique<engine::HeadlessSurface>();
            canvas = surface->ok() ? &surface->canvas() : nullptr;
        }
        if (canvas) {
            draw(engine, *canvas);
            if (std::string why; !canvas->screenshot(o.screenshot, &why)) {
                engine::Log::error("Could not write the screenshot " + o.screenshot + ": " + why);
                status = 1;
            }
        } else {
            engine::Log::error("Could not write the screenshot " + o.screenshot + ": nothing to draw it on");
            status = 1;
        }
    }
    if (std::string why; !o.recordAudio.empty() && !audio.writeCapture(o.recordAudio, &why)) {
        engine::Log::error("Could not write the sound recording " + o.recordAudio + ": " + why);
        status = 1;
    }
    if (std::string why; !o.report.empty() &&
                         !engine::OutputFile::writeWhole(o.report, PlayReport::toJson((long long)engine.frameCount(), wall), &why)) {
        engine::Log::error("Could not write the report " + o.report + ": " + why);
        status = 1;
    }
#ifdef __EMSCRIPTEN__
    WebPage::detach((long long)engine.frameCount(), wall);
#endif
    if (window) WindowPlacement::store(*window);
    // Objects store what they keep (the sound switch) when they go, while the store is still set.
    engine.shutdown();
    // Nothing is on screen any more: a failure from here on is said on the terminal and in the status.
    prefs.onWriteFailure = nullptr;
    if (FileUtils::unsavedMaps && !FileUtils::SaveUnsaved()) {
        engine::Log::error("The progress of this run could not be saved");
        status = 1;
    }
    prefs.flush();
    if (prefs.uncommitted() > 0) {
        engine::Log::error("The preferences of this run could not be saved");
        status = 1;
    }
    // Ended by a signal: the saves and outputs above are done, and the status says why the run ended.
    if (engine::StopSignal::received()) {
        engine::Log::line("Ended by signal " + std::to_string(engine::StopSignal::received()));
        return engine::StopSignal::exitStatus();
    }
    return status;
}

}  // namespace

int runGame(const RunOptions& given) {
    engine::StopSignal::install();
    RunOptions o = given;
    auto recording = std::make_unique<RunRecording>();
    if (const int status = recording->open(o); status >= 0) return status;
    if (!o.printLevels.empty()) return FileUtils::printLevels(o.printLevels, std::cout, std::cerr);
    engine::Log::setEcho(o.verbose);
    if (const std::string unknown = o.scene.empty() ? "" : unknownSceneMessage(o.scene); !unknown.empty()) {
        std::cerr << unknown << "\n";
        return 2;
    }

    Settings settings;
    if (!o.settingsFile.empty() || !o.recordedSettings.empty()) {
        std::vector<std::string> warnings;
        const std::string err = o.settingsFile.empty()
                                    ? Settings::parse(o.recordedSettings, o.replay + " (its settings)", settings, warnings)
                                    : Settings::load(o.settingsFile, settings, warnings);
        if (!err.empty()) {
            std::cerr << "Bad settings file: " << err << "\n";
            return 2;
        }
        for (auto& w : warnings) engine::Log::warning(w);
    }

    bool perUserData = false;
    const std::string dataDir = o.dataDir.empty() ? defaultDataFolder(perUserData) : o.dataDir;
    if (const std::string err = prepareDataFolder(dataDir); !err.empty()) {
        std::cerr << err << "\n";
        if (!o.headless) engine::SdlWindow::showError("Plumtangle", err);
        return 2;
    }
    engine::Files::setDataFolder(dataDir);
    // Left by a copy that died while saving; with the folder locked nobody else can be writing them.
    for (const std::string& file : {FileUtils::LevelFilePath(), FileUtils::BackupPath(FileUtils::LevelFilePath())})
        for (const std::string& stale : engine::Files::removeStaleTemporaries(file))
            engine::Log::line("Removed the unfinished save " + stale);
    // In the browser the console is the log (its debug lines with --verbose): a file in the page's storage
    // would be copied back with every save.
#ifndef __EMSCRIPTEN__
    // The log is state, not data: beside the per-user data folder it goes under the XDG state folder. A run
    // given a data folder of its own (tests, balance runs side by side), or one without a per-user folder,
    // keeps its files together.
    std::string logDir = perUserData ? UserFolders::stateFolder() : dataDir;
    std::error_code ec;
    if (!logDir.empty()) fs::create_directories(logDir, ec);
    if (logDir.empty() || !fs::is_directory(logDir, ec)) logDir = dataDir;  // no state folder to be had
    if (std::string why; !engine::Log::openFile(logDir, &why)) engine::Log::warning("No log file: " + why);
#endif
    auto session = std::make_unique<Session>(o, dataDir, settings, std::move(recording));
    if (const int status = session->open(); status != 0) return status;
#ifdef __EMSCRIPTEN__
    // The browser calls for each frame; runGame returns to it at once and the session lives on the heap.
    WebPage::attach(session->engine, session->wallStart);
    static Session* web = nullptr;
    web = session.release();
    // The page stops the run between frames when another tab takes the game over: it ends as a quit does,
    // everything stored, but the page says what happened itself.
    WebPage::onStop = [] {
        if (!web) return;
        emscripten_cancel_main_loop();
        Session* s = std::exchange(web, nullptr);
        s->finish();
        delete s;
    };
    WebPage::onCheckKept = [] {
        engine::WindowFrames::KeptCheck c;
        if (web && web->frames) c = web->frames->checkKeptPicture();
        return "{\"differing\":" + std::to_string(c.differing) + ",\"box\":[" + std::to_string(c.x0) + "," +
               std::to_string(c.y0) + "," + std::to_string(c.x1) + "," + std::to_string(c.y1) + "]}";
    };
    emscripten_set_main_loop(
        [] {
            const double begun = emscripten_get_now();
            const bool more = web->frame();
            WebPage::frameTimed(emscripten_get_now() - begun);
            if (more) return;
            emscripten_cancel_main_loop();
            Session* s = std::exchange(web, nullptr);
            const int status = s->finish();
            delete s;
            WebPage::ended(status);
        },
        0, 0);
    return 0;
#else
    while (session->frame()) {
    }
    int status = session->finish();
    // The replay's folder is whole once its engine has closed the preferences and the level file.
    std::unique_ptr<RunRecording> ended = std::move(session->recording);
    session.reset();
    if (!ended->done()) status = 1;
    return status;
#endif
}
