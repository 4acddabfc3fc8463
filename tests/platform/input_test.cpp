/*
 * Feeds hand-made SDL events and scripted calls to Input and checks the single pointer it reports,
 * along with hovering, the back key, the wheel, quitting and the window's visibility. Mouse and
 * touch both end up as one position in output pixels. beginFrame() opens a frame by clearing what
 * lasts one frame, such as press, release, back and wheel, so events must be fed after it and read
 * before the next one. Held, hovering, quit and hidden are states that survive it.
 */
#include "platform/device/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

using engine::Input;
using engine::Vec2;
using engine::WindowMetrics;

namespace {

// A window of 540x960 points drawn at twice the pixels, as on a high-DPI screen.
const WindowMetrics kHiDpi{540, 960, 1080, 1920};

// Coordinates are window points, not pixels. The default which stands for a real mouse;
// SDL_TOUCH_MOUSEID marks events SDL makes from touches. The event starts zeroed, so fields not
// set here read as 0.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives touch positions as fractions of the window, so 0.25 across an output 1080 pixels wide
// is 270.
SDL_Event finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// What the pointer should report in one frame: down and up are edges, held is the state after the
// frame's events.
struct Edges {
    bool down, up, held;
};

void expectEdges(const Input& in, Edges want, const char* when) {
    EXPECT_EQ(in.pointerDown(), want.down) << when;
    EXPECT_EQ(in.pointerUp(), want.up) << when;
    EXPECT_EQ(in.pointerHeld(), want.held) << when;
}

}  // namespace

TEST(Input, EdgesLastOneFrameAndHeldLastsUntilRelease) {
    Input in;
    in.beginFrame();
    in.scriptDown({10, 20});
    expectEdges(in, {true, false, true}, "press frame");
    in.beginFrame();
    // Moving while held changes the position and must not count as a new press.
    in.scriptMove({30, 40});
    expectEdges(in, {false, false, true}, "drag frame");
    EXPECT_EQ(in.pointerPosition(), (Vec2{30, 40}));
    in.beginFrame();
    in.scriptUp();
    expectEdges(in, {false, true, false}, "release frame");
    in.beginFrame();
    expectEdges(in, {false, false, false}, "idle frame");
}

TEST(Input, PressAndReleaseInOneFrameAreBothReported) {
    for (bool scripted : {true, false}) {
        Input in;
        in.beginFrame();
        if (scripted) {
            in.scriptDown({5, 5});
            in.scriptUp();
        } else {
            in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), kHiDpi);
            in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 5, 5), kHiDpi);
        }
        // Both edges are reported although held is already false. Code that compared held between
        // frames would miss so quick a tap.
        expectEdges(in, {true, true, false}, scripted ? "scripted" : "sdl");
        in.beginFrame();
        expectEdges(in, {false, false, false}, "next frame");
    }
}

TEST(Input, MouseWindowPointsBecomeOutputPixels) {
    Input in;
    in.beginFrame();
    // The scale is output size over window size, 1080 / 540 = 2, so (100, 200) becomes (200, 400).
    in.feedSdlEvent(mouseMotion(100, 200), kHiDpi);
    EXPECT_EQ(in.pointerPosition(), (Vec2{200, 400}));
    EXPECT_FALSE(in.pointerHeld());
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480), kHiDpi);
    EXPECT_EQ(in.pointerPosition(), (Vec2{540, 960}));
    // Other buttons neither press nor release the pointer.
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 270, 480, 0, SDL_BUTTON_RIGHT), kHiDpi);
    EXPECT_TRUE(in.pointerHeld());
    // A button event carries a position too: the release at (1, 2) moves the pointer to (2, 4).
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 1, 2), kHiDpi);
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), (Vec2{2, 4}));
}

TEST(Input, FirstFingerSteersAndSynthesisedMouseEventsAreIgnored) {
    Input in;
    in.beginFrame();
    // Finger 7 lands first and owns the pointer until it lifts: 0.25 * 1080 = 270 and 0.5 * 1920 =
    // 960.
    in.feedSdlEvent(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), kHiDpi);
    // SDL mirrors the touch as mouse events; counting them would press twice.
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 135, 480, SDL_TOUCH_MOUSEID), kHiDpi);
    in.feedSdlEvent(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), kHiDpi);  // a second finger
    expectEdges(in, {true, false, true}, "finger down");
    EXPECT_EQ(in.pointerPosition(), (Vec2{270, 960}));

    in.beginFrame();
    // Neither the second finger nor the mirrored mouse may move the pointer, so the position
    // checked next is still that of the press.
    in.feedSdlEvent(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f), kHiDpi);
    in.feedSdlEvent(mouseMotion(10, 10, SDL_TOUCH_MOUSEID), kHiDpi);
    EXPECT_EQ(in.pointerPosition(), (Vec2{270, 960}));
    in.feedSdlEvent(finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f), kHiDpi);
    EXPECT_EQ(in.pointerPosition(), (Vec2{540, 480}));
    // Lifting a finger that does not steer must not end the drag, and nor must the mirrored button
    // release below.
    in.feedSdlEvent(finger(SDL_FINGERUP, 8, 0.1f, 0.1f), kHiDpi);
    EXPECT_TRUE(in.pointerHeld());
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID), kHiDpi);
    EXPECT_TRUE(in.pointerHeld());
    in.feedSdlEvent(finger(SDL_FINGERUP, 7, 0.5f, 0.25f), kHiDpi);
    expectEdges(in, {false, true, false}, "finger up");
}

TEST(Input, HoveringIsAMouseOverTheWindowWithNoButtonDown) {
    Input in;
    EXPECT_FALSE(in.hovering()) << "no pointer seen yet";
    // Fed without beginFrame(), since hovering is a state and does not depend on a frame's start.
    in.feedSdlEvent(mouseMotion(100, 200), kHiDpi);
    EXPECT_TRUE(in.hovering());
    EXPECT_EQ(in.pointerPosition(), (Vec2{200, 400}));
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), kHiDpi);
    EXPECT_FALSE(in.hovering()) << "a drag, not a hover";
    in.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 100, 200), kHiDpi);
    EXPECT_TRUE(in.hovering());
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    in.feedSdlEvent(leave, kHiDpi);
    EXPECT_FALSE(in.hovering()) << "the mouse left the window";
    // Brings the hover back first, so that the touch that follows is what has to end it; lifting
    // the finger must not restore it.
    in.feedSdlEvent(mouseMotion(10, 20), kHiDpi);
    in.feedSdlEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), kHiDpi);
    in.feedSdlEvent(finger(SDL_FINGERUP, 7, 0.5f, 0.5f), kHiDpi);
    EXPECT_FALSE(in.hovering()) << "a touch screen has no hover";
    in.feedSdlEvent(mouseMotion(10, 20, SDL_TOUCH_MOUSEID), kHiDpi);
    EXPECT_FALSE(in.hovering()) << "nor do the mouse events made from touches";
}

TEST(Input, BackWheelQuitAndFocusLoss) {
    Input in;
    in.beginFrame();
    in.feedSdlEvent(key(SDLK_ESCAPE, /*repeat=*/true), kHiDpi);
    EXPECT_FALSE(in.backPressed()) << "a held key's repeats are not new presses";
    in.feedSdlEvent(key(SDLK_SPACE), kHiDpi);
    EXPECT_FALSE(in.backPressed());
    in.feedSdlEvent(key(SDLK_ESCAPE), kHiDpi);
    EXPECT_TRUE(in.backPressed());

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    in.feedSdlEvent(wheel, kHiDpi);
    // Flipped means SDL reports the opposite sign, so this event counts as -0.5. With the scripted
    // turn the frame's sum is 1.5 - 0.5 + 2 = 3.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.preciseY = 0.5f;
    in.feedSdlEvent(wheel, kHiDpi);
    in.scriptWheel(2);
    EXPECT_FLOAT_EQ(in.wheelDelta(), 3.f);

    // Pressed before the next beginFrame(), so the down edge is gone and just the held state is
    // left for the focus loss to end. It must show up as a release, or a game would wait for one
    // that never comes.
    in.scriptDown({1, 1});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    in.beginFrame();
    in.feedSdlEvent(focus, kHiDpi);
    EXPECT_FALSE(in.backPressed());
    EXPECT_EQ(in.wheelDelta(), 0.f);
    expectEdges(in, {false, true, false}, "focus lost ends the drag");

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(in.quitRequested());
    in.feedSdlEvent(quit, kHiDpi);
    // A new frame is begun on purpose, to show that the request is not cleared with the edges.
    in.beginFrame();
    EXPECT_TRUE(in.quitRequested()) << "quitting is not an edge";
}

TEST(Input, AHiddenWindowStaysHiddenUntilShownAgain) {
    Input in;
    auto window = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        in.beginFrame();
        in.feedSdlEvent(e, kHiDpi);
    };
    // The order matters, as each row starts from the state the row before it left. EXPOSED expects
    // true because the window was minimized just before and exposure alone does not show it again;
    // losing focus alone does not hide it.
    const std::pair<Uint8, bool> events[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, false}, {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_EXPOSED, true},
        {SDL_WINDOWEVENT_RESTORED, false},   {SDL_WINDOWEVENT_HIDDEN, true},    {SDL_WINDOWEVENT_SHOWN, false},
        {SDL_WINDOWEVENT_MINIMIZED, true},   {SDL_WINDOWEVENT_MAXIMIZED, false}};
    for (auto [event, hidden] : events) {
        window(event);
        EXPECT_EQ(in.windowHidden(), hidden) << int(event);
        // A frame without events must leave the answer as it was.
        in.beginFrame();
        EXPECT_EQ(in.windowHidden(), hidden) << "not an edge: " << int(event);
    }
}
