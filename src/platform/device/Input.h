#pragma once
#include <cstdint>

#include "platform/core/Vec2.h"
#include "platform/core/WindowMetrics.h"

union SDL_Event;

namespace engine {

// The primary pointer (left mouse button or the first finger on a touch screen), the back key
// (Escape) and the wheel, in output pixels; and the navigation keys that keyboards and gamepads share.
//
// Each frame: beginFrame() clears last frame's edges, then events are fed (from SDL or a script).
// A press and a release within one frame are both reported: down and up true, held false.
//
// Navigation: the arrows and WASD (d-pad, left stick) are the four directions, Q/E/Z/C the diagonals,
// Space and Enter (pad A) the action; pad B is the back key and pad Start `pausePressed`. `navActive`
// turns on with any navigation input and off with the next mouse or touch input, so a cursor or focus
// is shown only while keys or a pad are in use.
class Input {
public:
    enum NavKey : uint16_t {
        NavUp = 1 << 0,
        NavDown = 1 << 1,
        NavLeft = 1 << 2,
        NavRight = 1 << 3,
        NavUpLeft = 1 << 4,
        NavUpRight = 1 << 5,
        NavDownLeft = 1 << 6,
        NavDownRight = 1 << 7,
        NavAction = 1 << 8,
        NavPause = 1 << 9,
    };
    static constexpr uint16_t kNavDirections = 0xff;

    void beginFrame();
    void feedSdlEvent(const SDL_Event& e, const WindowMetrics& m);

    bool pointerDown() const { return down_; }
    bool pointerUp() const { return up_; }
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return position_; }
    // A mouse rests or moves over the window with no button down: what lies under it may show a
    // hover look. Never for a finger, which is only there while it presses.
    bool hovering() const { return hovering_ && !held_; }
    bool backPressed() const { return back_; }
    // The layer on top has answered the back key: nothing beneath it sees this press.
    void consumeBack() { back_ = false; }
    float wheelDelta() const { return wheel_; }
    // The window lost the keyboard focus or was minimised in this frame.
    bool focusLost() const { return focusLost_; }
    // The window is minimised or hidden (in the browser: the tab is hidden), so nothing drawn is
    // seen. Unlike the edges above it lasts until the window is shown again.
    bool windowHidden() const { return hidden_; }
    void setWindowHidden(bool hidden) { hidden_ = hidden; }
    bool quitRequested() const { return quit_; }

    // Navigation keys held now / pressed in this frame (NavKey bits), and whether keys or a pad lead.
    uint16_t navHeld() const { return navHeld_; }
    uint16_t navPressed() const { return navPressed_; }
    bool navActive() const { return navActive_; }
    bool pausePressed() const { return (navPressed_ & NavPause) != 0; }

    // What the game reads of the input in one frame, for recording and replay.
    struct State {
        bool down = false, up = false, held = false, back = false, quit = false;
        float wheel = 0;
        Vec2 position{};
        bool operator==(const State& o) const {
            return down == o.down && up == o.up && held == o.held && back == o.back && quit == o.quit &&
                   wheel == o.wheel && position.x == o.position.x && position.y == o.position.y;
        }
    };
    State state() const { return {down_, up_, held_, back_, quit_, wheel_, position_}; }
    void setState(const State& s);
    // The navigation keys of one frame, recorded apart from the pointer: held, pressed and active.
    struct NavState {
        uint16_t held = 0, pressed = 0;
        bool active = false;
        bool operator==(const NavState&) const = default;
    };
    NavState navState() const { return {navHeld_, navPressed_, navActive_}; }
    void setNavState(const NavState& s) { navHeld_ = s.held, navPressed_ = s.pressed, navActive_ = s.active; }

    // Scripted input for headless runs and tests, through the same state changes as real events.
    void scriptDown(Vec2 p);
    void scriptMove(Vec2 p);
    void scriptHover(Vec2 p) { position_ = p, hovering_ = true; }
    void scriptUp();
    void scriptBack() { back_ = true; }
    void scriptFocusLost() { focusLost_ = true; }
    void scriptWheel(float delta) { wheel_ += delta; }
    // Keys or pad buttons going down and up (NavKey bits), as their events would.
    void scriptNavDown(uint16_t keys);
    void scriptNavUp(uint16_t keys);
    // A press made by a key or pad button (a chain started on the cursor's tile, a focused button):
    // mouse motion leaves it where it is until scriptUp().
    void navPress(Vec2 p);

private:
    enum class Source { None, Mouse, Finger, Keys };
    void press(Vec2 p, Source s);
    void release();
    void pointerUsed() { navActive_ = false; }
    // The stick's direction bits, kept apart from the d-pad's and keys' so releasing one leaves the other.
    void setStick(uint16_t bits);

    bool down_ = false, up_ = false, held_ = false, back_ = false, quit_ = false;
    bool focusLost_ = false;
    bool hovering_ = false;
    bool hidden_ = false;
    float wheel_ = 0;
    Vec2 position_{};
    Source source_ = Source::None;
    int64_t finger_ = 0;
    uint16_t navHeld_ = 0, navPressed_ = 0, stick_ = 0;
    bool navActive_ = false;
    float stickX_ = 0, stickY_ = 0;
};

}  // namespace engine
