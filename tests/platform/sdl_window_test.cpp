/*
 * Runs the SDL window from opening to quitting, by default on SDL's offscreen driver. Two tests
 * build real windows: one draws, presents and pumps events, the other carries a placement from one
 * window through the preferences into the next. The other two feed tables of cases to static
 * functions, which judge an address or a key event with no window open. A failed ASSERT ends its
 * test at once, so the lines after it can rely on the window being up.
 */
#include "platform/render/sdl/SdlWindow.h"
#include "platform/storage/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/device/Input.h"
#include "platform/storage/Prefs.h"
#include "shell/WindowPlacement.h"

using engine::Color;
using engine::Input;
using engine::SdlWindow;

TEST(SdlWindow, OpensOnTheOffscreenDriverDrawsAndReportsQuit) {
    // Has to come before the window is built, since SDL reads the variable when its video part
    // starts. With overwrite at 0, a driver already set in the environment wins.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    SdlWindow window;
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    auto m = window.metrics();
    EXPECT_EQ(m.windowW, 540);
    EXPECT_EQ(m.windowH, 960);
    EXPECT_EQ(window.canvas().width(), m.outputW);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the pads wait for the first picture";

    window.canvas().clear({0, 1, 0, 1});
    Color c;
    ASSERT_TRUE(window.canvas().readPixel(10, 10, c));
    EXPECT_GT(c.g, 0.95f);
    window.present();
    {
        engine::Log::Capture log;
        // Either the controller subsystem is up after both calls, or exactly one line was logged;
        // a second attempt that logged again would count 2 and fail.
        window.startPads();
        window.startPads();
        EXPECT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 || log.count("no gamepads") == 1u) << "started once";
    }

    Input input;
    input.beginFrame();
    EXPECT_TRUE(window.pumpEvents(input));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window.pumpEvents(input));
}

TEST(SdlWindow, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme matches in either letter case, something must follow the slashes, and a space or
    // line break rules the address out.
    const Case cases[] = {{"https://example.org/page?id=1", true},
                          {"HTTP://example.org", true},
                          {"https://", false},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"example.org", false},
                          {"https://example.org/a b", false},
                          {"https://example.org/\n--flag", false},
                          {"", false}};
    for (const Case& c : cases) EXPECT_EQ(SdlWindow::isWebAddress(c.url), c.web) << c.url;
}

TEST(SdlWindow, F11AndAltEnterToggleFullscreen) {
    // Enter counts only with Alt, left or right, while F11 needs no modifier. A repeat of 1 is a
    // key held down, which would otherwise keep flipping the mode.
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool toggles;
    } cases[] = {{SDLK_F11, KMOD_NONE, 0, true},         {SDLK_RETURN, KMOD_LALT, 0, true},
                 {SDLK_KP_ENTER, KMOD_RALT, 0, true},    {SDLK_RETURN, KMOD_NONE, 0, false},
                 {SDLK_F11, KMOD_NONE, 1, false},        {SDLK_RETURN, KMOD_LCTRL, 0, false},
                 {SDLK_F10, KMOD_NONE, 0, false},        {SDLK_ESCAPE, KMOD_LALT, 0, false}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        e.key.keysym.mod = c.mod;
        e.key.repeat = c.repeat;
        EXPECT_EQ(SdlWindow::isFullscreenToggle(e), c.toggles) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    }
}

TEST(SdlWindow, PlacementKeptInThePreferencesAndRestored) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    engine::Engine eng;
    engine::Prefs& prefs = eng.prefs();
    {
        SdlWindow first;
        ASSERT_TRUE(first.ok()) << SDL_GetError();
        WindowPlacement::restore(first);  // nothing stored: the default stays
        EXPECT_EQ(first.placement().width, 540);
        first.restore({40, 30, 600, 700, false});
        WindowPlacement::store(first);
    }
    EXPECT_EQ(prefs.getInt(PlayerInfo::WINDOW_WIDTH_KEY, 0), 600);
    EXPECT_EQ(prefs.getInt(PlayerInfo::WINDOW_HEIGHT_KEY, 0), 700);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs.getInt(PlayerInfo::WINDOW_FULLSCREEN_KEY, -1), 0);
    {
        SdlWindow next;
        WindowPlacement::restore(next);
        const SdlWindow::Placement p = next.placement();
        EXPECT_EQ(p.width, 600);
        EXPECT_EQ(p.height, 700);
        // Compared with the stored position, not with 40 and 30, so a window placed elsewhere
        // still passes.
        EXPECT_EQ(p.x, prefs.getInt(PlayerInfo::WINDOW_X_KEY, -1));
        EXPECT_EQ(p.y, prefs.getInt(PlayerInfo::WINDOW_Y_KEY, -1));
        // A size larger than any display comes back no larger than the display.
        next.restore({0, 0, 50000, 40000, false});
        int w = 0, h = 0;
        ASSERT_TRUE(next.screenSize(w, h));
        EXPECT_LE(next.placement().width, w);
        EXPECT_LE(next.placement().height, h);
    }
}
