/*
 * Runs one session from parsed options to an exit status. Settings, data folder and preferences
 * are set up first, then the engine with either a window or a headless recording set-up, then the
 * scenes; the loop steps frames until a quit, a limit or GameStart ends it. The screenshot and
 * report are made after the loop, while the engine still holds its final state, and shutdown comes
 * before the preferences are released. Status 2 means bad settings or an unusable data folder, 1
 * that the window could not open or an output could not be written.
 */
#include "shell/Runner.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "flow/PlayReport.h"
#include "levels/FileUtils.h"
#include "platform/AudioDevice.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SceneRenderer.h"
#include "platform/files.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/sdl/SdlWindow.h"
#include "scenes/Scenes.h"
#include "shell/GameStart.h"
#include "shell/Settings.h"

namespace fs = std::filesystem;

namespace {

std::string defaultDataFolder() {
    // SDL allocates this string and returns null on failure, so it is copied before being freed;
    // the fallback is relative to the working directory.
    char* p = SDL_GetPrefPath("Plumtangle", "plumtangle");
    std::string s = p ? p : "./plumtangle-data/";
    SDL_free(p);
    return s;
}

// The folder must exist and take a file; a message says why not.
std::string prepareDataFolder(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create the data folder " + dir + ": " + ec.message();
    const fs::path probe = fs::path(dir) / ".write-test";
    {
        // The inner scope closes the file before it is removed, which Windows needs; the flush
        // pushes the buffered text out so that a write error shows here.
        std::ofstream f(probe);
        if (!f || !(f << "ok") || !f.flush()) return "cannot write into the data folder " + dir;
    }
    fs::remove(probe, ec);
    return {};
}

void draw(engine::Engine& engine, engine::Canvas& canvas) { engine::SceneRenderer::draw(engine, canvas); }

}  // namespace

int runGame(const RunOptions& o) {
    // Printing levels returns before the data folder, the window or the engine is made.
    if (!o.printLevels.empty()) return FileUtils::printLevels(o.printLevels, std::cout, std::cerr);
    engine::Log::setEcho(o.verbose);

    if (!o.settingsFile.empty()) {
        std::vector<std::string> warnings;
        // Loaded into a separate object, so a file rejected halfway never replaces some of the
        // current settings.
        Settings loaded;
        const std::string err = Settings::load(o.settingsFile, loaded, warnings);
        if (!err.empty()) {
            std::cerr << "Bad settings file: " << err << "\n";
            return 2;
        }
        for (auto& w : warnings) engine::Log::warning(w);
        Settings::current() = loaded;
    }

    const std::string dataDir = o.dataDir.empty() ? defaultDataFolder() : o.dataDir;
    if (const std::string err = prepareDataFolder(dataDir); !err.empty()) {
        std::cerr << err << "\n";
        return 2;
    }
    engine::Files::setDataFolder(dataDir);
    if (std::string why; !engine::Log::openFile(dataDir, &why)) engine::Log::warning("No log file: " + why);
    // Declared before the engine, so it is destroyed after it and outlives the objects that store
    // values through the current pointer.
    engine::SqlitePrefs prefs((fs::path(dataDir) / "prefs.db").string());
    engine::Prefs::setCurrent(&prefs);
    engine::Random::seed(o.seed);

    engine::Engine engine;
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::HeadlessSurface> surface;
    engine::AudioDevice audio;
    engine::AudioDevice::setCurrent(&audio);
    if (o.headless) {
        audio.setRecording(true);
        audio.setClock([&engine] { return engine.clock().time; });
    } else {
        window = std::make_unique<engine::SdlWindow>();
        if (!window->ok()) {
            std::cerr << "Could not open a window (" << SDL_GetError() << "); try --headless\n";
            return 1;
        }
        engine::Device::openUrlHandler = [w = window.get()](const std::string& url) { return w->openUrl(url); };
        engine::Device::screenSizeHandler = [w = window.get()](int& wd, int& ht) {
            if (!w->screenSize(wd, ht)) wd = 540, ht = 960;
        };
        engine::Device::keepScreenOnHandler = [] { SDL_DisableScreenSaver(); };
        audio.open();
    }

    registerAllScenes(engine);
    GameStart::apply(engine, o);

    const auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    while (true) {
        // Headless runs use this fixed step, so 600 frames feed in 10 seconds however fast the
        // machine is. With a window the step is measured but capped: a half-second stall advances
        // the game by 0.1 s.
        float dt = 1.0f / 60;
        if (!o.headless) {
            const auto now = std::chrono::steady_clock::now();
            dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        engine.input().beginFrame();
        if (window && !window->pumpEvents(engine.input())) break;
        engine.frame(dt);
        if (window) {
            draw(engine, window->canvas());
            window->present();
        }
        if (engine::Device::quitRequested()) break;
        if (o.frames > 0 && (long long)engine.frameCount() >= o.frames) break;
        // The small tolerance absorbs rounding in the summed steps, which could otherwise cost one
        // extra frame.
        if (o.seconds > 0 && engine.clock().time + 1e-6 >= o.seconds) break;
        if (GameStart::finished(engine)) break;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    int status = 0;
    if (!o.screenshot.empty()) {
        engine::Canvas* canvas = nullptr;
        if (window) {
            canvas = &window->canvas();
        } else {
            // Without a window nothing is drawn during the loop; this surface exists only to
            // render the final state once.
            surface = std::make_unique<engine::HeadlessSurface>();
            canvas = surface->ok() ? &surface->canvas() : nullptr;
        }
        if (canvas) {
            draw(engine, *canvas);
            if (!canvas->screenshot(o.screenshot)) {
                std::cerr << "Could not write the screenshot " << o.screenshot << "\n";
                status = 1;
            }
        }
    }
    if (!o.report.empty()) {
        std::ofstream f(o.report);
        f << PlayReport::toJson((long long)engine.frameCount(), wall);
        if (!f) {
            std::cerr << "Could not write the report " << o.report << "\n";
            status = 1;
        }
    }
    // Objects store what they keep (the sound switch) when they go, while the store is still set.
    engine.shutdown();
    // Flushed after shutdown to include what the objects stored while going; both current pointers
    // are then cleared because they point at locals of this function.
    prefs.flush();
    engine::Prefs::setCurrent(nullptr);
    engine::AudioDevice::setCurrent(nullptr);
    return status;
}
