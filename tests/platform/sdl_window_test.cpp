#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"

using engine::Color;
using engine::Input;
using engine::SdlWindow;

TEST(SdlWindow, OpensOnTheOffscreenDriverDrawsAndReportsQuit) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    SdlWindow window;
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    auto m = window.metrics();
    EXPECT_EQ(m.windowW, 540);
    EXPECT_EQ(m.windowH, 960);
    EXPECT_EQ(window.canvas().width(), m.outputW);

    window.canvas().clear({0, 1, 0, 1});
    Color c;
    ASSERT_TRUE(window.canvas().readPixel(10, 10, c));
    EXPECT_GT(c.g, 0.95f);
    window.present();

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
