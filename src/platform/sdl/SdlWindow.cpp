/*
 * Opens the game's window through SDL, with a renderer and a canvas on top of it, and passes
 * events in and finished pictures out. When SDL refuses a step, the constructor logs why and
 * leaves the handle null; the other methods test the handles they use, and a canvas exists either
 * way. pumpEvents() hands the queued events to the input together with the window's current
 * metrics, and present() shows what has been drawn on the renderer. The remaining methods ask the
 * desktop for something: the clipboard, a web page, the screen's size.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/input.h"
#include "platform/log.h"

namespace engine {

SdlWindow::SdlWindow() : SdlWindow(Options{}) {}

SdlWindow::SdlWindow(const Options& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::line(std::string("window: cannot start video: ") + SDL_GetError());
        canvas_ = std::make_unique<Canvas>(nullptr);
        return;
    }
    // Remembered so that the destructor gives back exactly the subsystems taken here; SDL counts
    // their users.
    videoStarted_ = true;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::line(std::string("window: cannot create the window: ") + SDL_GetError());
    } else {
        Uint32 flags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (!renderer_) {
            Log::line(std::string("window: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) Log::line(std::string("window: cannot create a renderer: ") + SDL_GetError());
        else SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    // The game is played by looking, often without touching for a while.
    SDL_DisableScreenSaver();
    canvas_ = std::make_unique<Canvas>(renderer_);
}

SdlWindow::~SdlWindow() {
    // The canvas holds the renderer's pointer and the renderer belongs to the window, so they go
    // in that order.
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

WindowMetrics SdlWindow::metrics() const {
    WindowMetrics m;
    if (window_) SDL_GetWindowSize(window_, &m.windowW, &m.windowH);
    // On a high-density display the output has more pixels than the window has units: a window of
    // 800 by 600 at double density gives 1600 by 1200.
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &m.outputW, &m.outputH);
    else { m.outputW = m.windowW; m.outputH = m.windowH; }
    return m;
}

bool SdlWindow::pumpEvents(Input& input) {
    WindowMetrics m = metrics();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Read again before the event is fed, so that the resize and the pointer events queued
        // behind it are converted with the new size.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m = metrics();
        input.feedSdlEvent(e, m);
    }
    return !input.quitRequested();
}

void SdlWindow::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

bool SdlWindow::setClipboard(const std::string& text) {
    if (!videoStarted_) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool SdlWindow::isWebAddress(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto startsWith = [&](std::string_view p) { return lower.rfind(p, 0) == 0 && url.size() > p.size(); };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // Control characters and spaces have no place in an address handed to the desktop's opener.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool SdlWindow::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::warning("refusing to open a non-web address: " + url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warning("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlWindow::screenSize(int& width, int& height) const {
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_DisplayMode mode;
    // A negative index, SDL's failure value, falls back to the first display. On false, width and
    // height keep the caller's values.
    if (SDL_GetDesktopDisplayMode(std::max(display, 0), &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

}  // namespace engine
