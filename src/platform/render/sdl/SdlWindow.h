#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/core/WindowMetrics.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Input;

// The desktop back end: a resizable, high-DPI aware portrait window with a vsynced renderer, and
// the desktop's clipboard, browser and screen.
class SdlWindow {
public:
    struct Options {
        int width = 540, height = 960;  // in window points
        std::string title = "Plumtangle";
        bool vsync = true;
        // "gpu", "software", or "auto": the GPU unless the only GL is a software rasteriser, which
        // costs several cores for what SDL's own software renderer draws on one.
        std::string renderer = "auto";
    };

    SdlWindow();
    explicit SdlWindow(const Options& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Starts the gamepads (once). Left until the first picture is up: the subsystem takes a
    // millisecond or more to look through the devices, and pads already plugged in arrive as events.
    void startPads();
    Canvas& canvas() { return *canvas_; }
    WindowMetrics metrics() const;

    // Feeds every pending event to `input`; false once the player asked to quit.
    // Input::beginFrame() is the frame loop's call, before this.
    bool pumpEvents(Input& input);
    // Sleeps until an event is pending (left for pumpEvents) or `seconds` have passed (infinity: no
    // limit); true when an event is pending.
    bool waitForEvent(double seconds);
    void present();
    // Shows only these boxes of the picture, where the renderer draws into the window's own pixels
    // (the software renderer): the rest of the window keeps what it showed. Elsewhere, or with no
    // boxes, the whole picture is presented.
    void present(const std::vector<Canvas::Footprint::Box>& boxes);
    // True once after the window was exposed, resized or restored: what it shows must be drawn again.
    bool takeRedrawRequest();

    // "software" or SDL's name of the GPU renderer.
    const std::string& rendererName() const { return rendererName_; }
    bool vsync() const { return vsync_; }
    // The refresh rate of the window's display, 0 when unknown.
    int refreshRate() const;
    // Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
    static bool isSoftwareRasteriser(const std::string& glRenderer);

    // Fullscreen on the window's display, the play area letterboxed in it. F11 and Alt+Enter toggle it
    // (pumpEvents answers them, the game never sees those keys).
    bool fullscreen() const;
    void setFullscreen(bool on);
    static bool isFullscreenToggle(const SDL_Event& e);
    // The windowed size and position (kept while fullscreen) and whether the window is fullscreen.
    struct Placement {
        int x = 0, y = 0, width = 540, height = 960;
        bool fullscreen = false;
    };
    Placement placement() const;
    // Puts the window where `p` says, as far as a display still there allows: a position off every
    // display is centred instead, and a size larger than the display shrinks to it.
    void restore(const Placement& p);

    bool setClipboard(const std::string& text);
    // Only http and https addresses are opened; anything else is refused and logged.
    bool openUrl(const std::string& url);
    static bool isWebAddress(const std::string& url);
    // Size of the display the window is on, in pixels.
    bool screenSize(int& width, int& height) const;

    // What the runner asks of the desktop around the window, so that no code outside the engine calls SDL:
    // the per-user folder for this game ("" when there is none), why the last window could not open,
    // keeping the screen saver off during play, and a message box for a start that fails.
    static std::string userDataFolder(const char* org, const char* app);
    static std::string lastError();
    static void keepScreenOn();
    static void showError(const std::string& title, const std::string& text);

private:
    void createRenderer(const Options& options);
    bool createSoftwareRenderer();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    bool videoStarted_ = false;
    bool padsStarted_ = false, padsTried_ = false;
    Placement windowed_;  // where the window was before it went fullscreen
    bool redraw_ = true;
    bool vsync_ = false;
    bool keptBuffer_ = false;  // a GPU renderer whose drawing buffer is kept between pictures
    std::string rendererName_;
};

}  // namespace engine
