#pragma once
// The game's side of the browser page (browser build only): what the page's script may ask of the running
// game (the run report, the board, the tab being hidden) and the end of the run. The functions the page
// calls are plain C exports, declared in WebPage.cpp.
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/ProcessState.h"

namespace engine {
class Engine;
}

class WebPage {
public:
    // The run's engine and the moment its frame loop started.
    static void attach(engine::Engine& engine, std::chrono::steady_clock::time_point wallStart);
    // The run is over (before the engine shuts down): the report keeps these final figures.
    static void detach(long long frames, double wallSeconds);
    // The frame loop has stopped; the page says so to the player.
    static void ended(int status);

    // One frame of the loop took this long (milliseconds of the page's time, drawing included).
    static void frameTimed(double ms);
    // A frame put a new picture on the canvas, in this scene, drawn only where it changed or whole. The
    // page's time of the first picture of each scene goes to `Module.plumtangleShown[scene]`.
    static void frameShown(const std::string& scene, bool inPart);
    // {"frames": N, "shown": frames that put a picture on the canvas, "inPart": those drawn only where they
    //  changed, "busyMs": total time in frames, "playFrames": N, "playBusyMs": the same for play frames}
    static const char* frameCost();

    // The browser's Back button was pressed: the next frame sees it as the back key.
    static void backPressed() { back_ = true; }
    static bool takeBack() { return std::exchange(back_, false); }
    // Ends the run at once, its progress stored (another tab plays now); set by the run's frame loop.
    static inline std::function<void()> onStop;
    // {"differing": pixels of the canvas that differ from the same picture drawn whole (which then
    //  replaces it), -1 when there is no picture to read, "box": [x0, y0, x1, y1] around them}. Set by
    // the run's frame loop.
    static inline std::function<std::string()> onCheckKept;
    static const char* checkKept();

    // A hidden tab pauses a level in play as the back key would; a shown one leaves the panel open.
    static void visibilityChanged(bool hidden);
    // PlayReport's summary, live while the run goes on.
    static const char* report();
    // The play scene's tiles (column, row, kind, power, centre in canvas pixels), the play flags, the notice
    // on screen and the buttons on screen (name, centre), as JSON. Object names are the game's own, plain ASCII.
    static const char* board();

private:
    static inline bool back_ = false;

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(WebPage::back_), PLUMTANGLE_KEPT(WebPage::onStop),
                                                         PLUMTANGLE_KEPT(WebPage::onCheckKept)};
};
