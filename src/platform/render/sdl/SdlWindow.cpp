#include "platform/render/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "platform/device/StopSignal.h"

namespace engine {

namespace {

// Without a DRM device or a vendor's GPU device node, Linux has no GL but a software rasteriser; this
// answers before any GL library is loaded (which alone costs ~90 MB and a thread per core).
bool mayHaveGpu() {
#ifdef __linux__
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

std::string glRendererOf(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

bool SdlWindow::isSoftwareRasteriser(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

SdlWindow::SdlWindow() : SdlWindow(Options{}) {}

namespace {

// Starts SDL's video. On X11 that opens Xlib's input method, which reads the locale's whole compose
// table and keeps it for the run (half a megabyte for a UTF-8 locale); the game takes no typed text,
// so the method is given an empty table. Only for the opening: programs the game starts compose as
// they would, and a table the user named is read as ever.
int startVideo() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const bool named = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!named) setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int status = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!named) unsetenv("XCOMPOSEFILE");
    return status;
#else
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
#endif
}

}  // namespace

SdlWindow::SdlWindow(const Options& o) {
    if (startVideo() != 0) {
        Log::line(std::string("window: cannot start video: ") + SDL_GetError());
        canvas_ = std::make_unique<Canvas>(nullptr);
        return;
    }
    videoStarted_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // A browser without WebGL shows the software renderer's pixels on a 2D canvas, one per CSS pixel
    // (the framebuffer is made at the window's size, not its high-density drawable size).
    if (o.renderer == "software") flags &= ~SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        Log::line(std::string("window: cannot create the window: ") + SDL_GetError());
    } else {
        createRenderer(o);
        if (!renderer_) Log::line(std::string("window: cannot create a renderer: ") + SDL_GetError());
        else SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    // The game is played by looking, often without touching for a while.
    SDL_DisableScreenSaver();
    canvas_ = std::make_unique<Canvas>(renderer_);
    if (window_ && renderer_) canvas_->setRasterPolicy(RasterPolicy::forWindow(window_, renderer_, keptBuffer_));
    // The software renderer draws into the window's surface, which the canvas may then blend into too.
    if (window_ && rendererName_ == "software") canvas_->setPixelOutput(window_);
}

void SdlWindow::startPads() {
    if (padsTried_ || !videoStarted_) return;
    padsTried_ = true;
    // Pads are optional: without the subsystem the game plays on with mouse, touch and keys. Those
    // plugged in already or later arrive as device events, which the input opens.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) padsStarted_ = true;
    else Log::line(std::string("window: no gamepads: ") + SDL_GetError());
}

bool SdlWindow::createSoftwareRenderer() {
    // SDL would otherwise show the software renderer's pixels through a GL texture, loading GL after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) rendererName_ = "software";
    return renderer_ != nullptr;
}

void SdlWindow::createRenderer(const Options& o) {
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    std::string why;
    if (o.renderer == "software") {
        why = "as set";
    } else if (o.renderer != "gpu" && !mayHaveGpu()) {
        why = "auto: no GPU device";
    } else {
#ifdef __EMSCRIPTEN__
        // A canvas with alpha, so that the page shows through where the game draws nothing, and no depth
        // buffer, which 2D drawing never reads.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        // The drawing buffer is kept from one picture to the next: a frame then draws only where the
        // picture changed, for one copy of the buffer to the page, instead of filling every pixel again
        // under several layers of art.
        EM_ASM({
            if (typeof EGL !== "undefined") EGL.contextAttributes.preserveDrawingBuffer = true;
        });
#endif
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
#ifdef __EMSCRIPTEN__
        keptBuffer_ = renderer_ && EM_ASM_INT({
                          const attributes = typeof GLctx !== "undefined" && GLctx && GLctx.getContextAttributes();
                          return attributes && attributes.preserveDrawingBuffer ? 1 : 0;
                      }) != 0;
#endif
        if (!renderer_) {
            why = std::string("no GPU renderer: ") + SDL_GetError();
        } else {
            const std::string gl = glRendererOf(renderer_);
            if (o.renderer != "gpu" && isSoftwareRasteriser(gl)) {
                why = "auto: the only GL is " + gl;
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
                keptBuffer_ = false;
            } else {
                SDL_RendererInfo info;
                SDL_GetRendererInfo(renderer_, &info);
                rendererName_ = info.name;
                vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
                Log::line("window: renderer " + rendererName_ + (gl.empty() ? "" : " (" + gl + ")") +
                          (vsync_ ? ", vsync" : ", no vsync") + (keptBuffer_ ? ", kept drawing buffer" : ""));
                return;
            }
        }
    }
    if (createSoftwareRenderer()) Log::line("window: renderer software (" + why + ")");
}

int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return std::max(mode.refresh_rate, 0);
}

bool SdlWindow::takeRedrawRequest() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
}

SdlWindow::~SdlWindow() {
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

WindowMetrics SdlWindow::metrics() const {
    WindowMetrics m;
    if (window_) SDL_GetWindowSize(window_, &m.windowW, &m.windowH);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &m.outputW, &m.outputH);
    else { m.outputW = m.windowW; m.outputH = m.windowH; }
    return m;
}

bool SdlWindow::pumpEvents(Input& input) {
    WindowMetrics m = metrics();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (isFullscreenToggle(e)) {
            setFullscreen(!fullscreen());
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: m = metrics(); [[fallthrough]];
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
            default: break;
            }
        } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            redraw_ = true;
        }
        input.feedSdlEvent(e, m);
    }
    return !input.quitRequested();
}

bool SdlWindow::waitForEvent(double seconds) {
    if (!videoStarted_) return false;
    if (!(seconds > 0)) return SDL_PollEvent(nullptr) == 1;
    // Whole milliseconds, rounded down: the caller sleeps out what is left. The wait goes in slices, so that
    // a signal asking the game to end wakes an idle window as an event would.
    constexpr double kSlice = 0.1;
    for (;;) {
        if (StopSignal::received()) return true;
        const double wait = std::min(seconds, kSlice);
        const int ms = static_cast<int>(wait * 1000);
        if (ms == 0) return SDL_PollEvent(nullptr) == 1;
        if (SDL_WaitEventTimeout(nullptr, ms) == 1) return true;
        seconds -= wait;
        if (seconds < 0.001) return StopSignal::received() != 0;
    }
}

void SdlWindow::present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

void SdlWindow::present(const std::vector<Canvas::Footprint::Box>& boxes) {
    if (!renderer_) return;
    // A GPU renderer presents the whole buffer, its kept pixels and the ones just drawn alike.
    if (boxes.empty() || rendererName_ != "software") return present();
    std::vector<SDL_Rect> rects;
    rects.reserve(boxes.size());
    for (const auto& b : boxes) rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    // The software renderer's present is a flush and an update of the whole window surface.
    if (SDL_RenderFlush(renderer_) != 0 ||
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
        SDL_RenderPresent(renderer_);
}

bool SdlWindow::setClipboard(const std::string& text) {
    if (!videoStarted_) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlWindow::userDataFolder(const char* org, const char* app) {
    char* p = SDL_GetPrefPath(org, app);
    std::string s = p ? p : "";
    SDL_free(p);
    return s;
}

std::string SdlWindow::lastError() { return SDL_GetError(); }

void SdlWindow::keepScreenOn() { SDL_DisableScreenSaver(); }

void SdlWindow::showError(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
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
    if (SDL_GetDesktopDisplayMode(std::max(display, 0), &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool SdlWindow::isFullscreenToggle(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_F11) return true;
    return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT) != 0;
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setFullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    if (on) windowed_ = placement();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::line(std::string("window: cannot change fullscreen: ") + SDL_GetError());
        return;
    }
    if (!on) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    redraw_ = true;
}

SdlWindow::Placement SdlWindow::placement() const {
    if (!window_) return {};
    if (fullscreen()) {
        Placement p = windowed_;
        p.fullscreen = true;
        return p;
    }
    Placement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    // The position is the inside's, but a window manager places the frame where it is asked to: kept
    // as the frame's, the window comes back where it was instead of one title bar lower each start.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
        p.x -= left;
        p.y -= top;
    }
    return p;
}

void SdlWindow::restore(const Placement& p) {
    if (!window_ || p.width <= 0 || p.height <= 0) return;
    const SDL_Rect want{p.x, p.y, p.width, p.height};
    int display = -1;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n && display < 0; ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_IntersectRect(&want, &bounds, &overlap) &&
            overlap.w >= 100 && overlap.h >= 100)
            display = i;
    }
    SDL_Rect bounds{0, 0, p.width, p.height};
    SDL_GetDisplayUsableBounds(std::max(display, 0), &bounds);
    const int w = std::min(p.width, bounds.w), h = std::min(p.height, bounds.h);
    SDL_SetWindowSize(window_, w, h);
    if (display >= 0) SDL_SetWindowPosition(window_, p.x, p.y);
    else SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    windowed_ = placement();
    if (p.fullscreen) setFullscreen(true);
}

}  // namespace engine
