/*
 * Keeps figures about the run and answers the page's calls with JSON. attach, detach, frameTimed
 * and frameShown feed file-level state; the exported C functions at the end read that state or the
 * live game. Whether a run is on is told by one pointer, set in attach and cleared in detach, and
 * each query has an answer for both cases. The text answers share one string, so the page must
 * copy each before it asks for the next.
 */
#include "shell/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "board/BoardCheck.h"
#include "board/Fruit.h"
#include "levels/PlayReport.h"
#include "levels/FileUtils.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/storage/WebStorage.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "session/ReducedMotion.h"

namespace {

// Null before attach and after detach; every use tests it first, since the page can call at any
// moment.
engine::Engine* running = nullptr;
std::chrono::steady_clock::time_point started;
// The report of the run that has ended, whose engine is gone; an empty one before the run starts.
std::string finalReport = PlayReport::toJson({}, 0, 0);
std::string answer;  // the last text handed to the page; valid until the next call
long long timedFrames = 0, shownFrames = 0, partFrames = 0, playFrames = 0;
std::string lastShownScene;
double busyMs = 0, playBusyMs = 0;

// One decimal place: 12.34 gives "12.3". The result goes into the JSON as a bare number.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

void WebPage::attach(engine::Engine& engine, std::chrono::steady_clock::time_point wallStart) {
    running = &engine;
    started = wallStart;
    // Storage the browser refuses is a failed save, told as the desktop tells one. The browser may answer
    // after the run has ended, with no screen left to tell it on; the warning in the console stays.
    engine::WebStorage::onFailure = [](const std::string&) {
        if (running) engine::ShareSheet::showNotice(FileUtils::kSaveFailedNotice);
    };
}

void WebPage::detach(long long frames, double wallSeconds) {
    // From here on report() returns this copy and no longer touches the engine.
    finalReport = PlayReport::toJson(frames, wallSeconds);
    running = nullptr;
}

void WebPage::ended(int status) {
    EM_ASM({ if (Module.plumtangleEnded) Module.plumtangleEnded($0); }, status);
}

void WebPage::frameTimed(double ms) {
    if (timedFrames++ == 0) EM_ASM({ Module.plumtangleFirstFrame = performance.now(); });
    busyMs += ms;
    // Frames of a level being played, board running: the figure to set beside the desktop's.
    if (GlobalValues::cdstart && !GlobalValues::isPause && !GlobalValues::isWinUI && !GlobalValues::isGameoverUI &&
        running && running->findBehaviour<touchSceen>()) {
        // A subset of the totals above: a paused frame of 5 ms adds 5 to busyMs alone, one in play
        // adds it to both sums.
        ++playFrames;
        playBusyMs += ms;
    }
}

void WebPage::frameShown(const std::string& scene, bool inPart) {
    ++shownFrames;
    if (inPart) ++partFrames;
    if (scene == lastShownScene) return;
    lastShownScene = scene;
    // For scenes shown in the order A, B, A the script runs three times, but its test for the name
    // keeps A's first time.
    EM_ASM(
        {
            const shown = Module.plumtangleShown || (Module.plumtangleShown = {});
            const name = UTF8ToString($0);
            if (!(name in shown)) shown[name] = performance.now();
        },
        scene.c_str());
}

const char* WebPage::frameCost() {
    // Averages are left to the reader: busyMs / frames is the mean cost of a frame, and playBusyMs
    // / playFrames that of one in play, when the count is not 0.
    answer = "{\"frames\":" + std::to_string(timedFrames) + ",\"shown\":" + std::to_string(shownFrames) +
             ",\"inPart\":" + std::to_string(partFrames) + ",\"busyMs\":" + number(busyMs) +
             ",\"playFrames\":" + std::to_string(playFrames) + ",\"playBusyMs\":" + number(playBusyMs) + "}";
    return answer.c_str();
}

void WebPage::visibilityChanged(bool hidden) {
    if (!running) return;
    // Told to the input before the early return, so that showing the tab is passed on as well as
    // hiding it.
    running->input().setWindowHidden(hidden);  // adverts wait for the tab to be seen again
    if (!hidden) return;
    touchSceen* touch = running->findBehaviour<touchSceen>();
    if (!touch || !touch->enabled()) return;
    // With any of these set the game is left as it is, so hiding the tab does not pause over an
    // existing pause or an ended level.
    if (GlobalValues::isPause || GlobalValues::isGameoverUI || GlobalValues::isWinUI) return;
    touch->pauseUnasked();
}

const char* WebPage::report() {
    if (running) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        answer = PlayReport::toJson((long long)running->frameCount(), wall);
    } else {
        answer = finalReport;
    }
    return answer.c_str();
}

const char* WebPage::checkKept() {
    // onCheckKept is empty until it is set from outside, and calling an empty std::function would
    // throw; -1 says that nothing was compared.
    answer = onCheckKept ? onCheckKept() : std::string("{\"differing\":-1,\"box\":[0,0,0,0]}");
    return answer.c_str();
}

// Builds the whole answer in one pass. With no run on, the scene name, the notice and both lists
// come out empty, while score, paused and won still come from GlobalValues. Strings go in
// unescaped, so names and notices must hold no quotes or backslashes.
const char* WebPage::board() {
    answer = "{\"scene\":\"" + (running ? running->activeSceneName() : std::string()) + "\"";
    touchSceen* touch = running ? running->findBehaviour<touchSceen>() : nullptr;
    engine::MainCamera* cam = running ? engine::MainCamera::current(*running) : nullptr;
    engine::SceneObject* panel = touch ? touch->PauseUI.get() : nullptr;
    answer += ",\"reducedMotion\":" + std::string(running && ReducedMotion::on(*running) ? "true" : "false");
    answer += ",\"score\":" + std::to_string(GlobalValues::Score);
    // cdstart is a global, so a live touchSceen is asked for as well: without one, playing and
    // settled are false whatever the globals hold.
    answer += ",\"playing\":" + std::string(touch && GlobalValues::cdstart ? "true" : "false");
    answer += ",\"settled\":" + std::string(touch && BoardCheck::settled() ? "true" : "false");
    answer += ",\"paused\":" + std::string(GlobalValues::isPause ? "true" : "false");
    answer += ",\"pausePanel\":" + std::string(panel && panel->activeSelf() ? "true" : "false");
    answer += ",\"won\":" + std::string(GlobalValues::isWinUI ? "true" : "false");
    // The short notice over the screen (a copied share, a failed save); plain game text, no quotes.
    std::string notice;
    if (engine::SceneObject* n = running ? running->find(engine::ShareSheet::kNoticeName) : nullptr)
        if (engine::SceneObject* t = n->findChild("Text"))
            if (auto* text = t->get<engine::UiText>()) notice = text->text;
    answer += ",\"notice\":\"" + notice + "\"";
    answer += ",\"tiles\":[";
    bool first = true;
    if (touch && cam) {
        for (const auto& ref : GlobalValues::FruitMap) {
            Fruit* f = Fruit::of(ref);
            // Cells without a fruit, and fruits marked destroyed, are left out, so the list may be
            // shorter than the map.
            if (!f || f->isDestroy) continue;
            const engine::Vec3 p = ref->position();
            const engine::Vec2 s = cam->worldToScreen({p.x, p.y});
            answer += std::string(first ? "" : ",") + "{\"col\":" + std::to_string(int(f->positionMap.x)) +
                      ",\"row\":" + std::to_string(int(f->positionMap.y)) + ",\"kind\":" + std::to_string(f->type) +
                      ",\"power\":" + std::to_string(f->FruitPower) + ",\"x\":" + number(s.x) +
                      ",\"y\":" + number(s.y) + "}";
            first = false;
        }
    }
    // Buttons on screen (the level list's are left out), for a test to press like a finger.
    answer += "],\"buttons\":[";
    first = true;
    if (running) {
        running->forEachLive([&](engine::SceneObject& o) {
            if (o.isTemplate() || !o.activeInHierarchy() || o.name().starts_with("LevelButton")) return false;
            auto* rect = o.get<engine::UiRect>();
            auto* button = o.get<engine::UiButton>();
            if (!button || !button->enabled() || !button->interactable || !rect) return false;
            const engine::Vec2 c = rect->screenRect().center();
            answer += std::string(first ? "" : ",") + "{\"name\":\"" + o.name() + "\",\"x\":" + number(c.x) +
                      ",\"y\":" + number(c.y) + "}";
            first = false;
            return false;
        });
    }
    answer += "]}";
    return answer.c_str();
}

extern "C" {
EMSCRIPTEN_KEEPALIVE void plumtangle_visibility(int hidden) { WebPage::visibilityChanged(hidden != 0); }
EMSCRIPTEN_KEEPALIVE const char* plumtangle_report() { return WebPage::report(); }
EMSCRIPTEN_KEEPALIVE const char* plumtangle_board() { return WebPage::board(); }
EMSCRIPTEN_KEEPALIVE const char* plumtangle_frames() { return WebPage::frameCost(); }
EMSCRIPTEN_KEEPALIVE void plumtangle_back() { WebPage::backPressed(); }
EMSCRIPTEN_KEEPALIVE const char* plumtangle_check_kept() { return WebPage::checkKept(); }
EMSCRIPTEN_KEEPALIVE void plumtangle_stop() {
    // An unset onStop is skipped, as calling an empty std::function throws.
    if (WebPage::onStop) WebPage::onStop();
}
}

#endif
