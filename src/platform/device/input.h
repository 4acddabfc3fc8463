#pragma once
#include <cstdint>

#include "platform/core/Vec2.h"
#include "platform/core/WindowMetrics.h"

union SDL_Event;

namespace engine {

// The primary pointer (left mouse button or the first finger on a touch screen), the back key
// (Escape) and the wheel, in output pixels.
//
// Each frame: beginFrame() clears last frame's edges, then events are fed (from SDL or a script).
// A press and a release within one frame are both reported: down and up true, held false.
class Input {
public:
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
    void requestQuit() { quit_ = true; }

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

    // Scripted input for headless runs and tests, through the same state changes as real events.
    void scriptDown(Vec2 p);
    void scriptMove(Vec2 p);
    void scriptHover(Vec2 p) { position_ = p, hovering_ = true; }
    void scriptUp();
    void scriptBack() { back_ = true; }
    void scriptFocusLost() { focusLost_ = true; }
    void scriptWheel(float delta) { wheel_ += delta; }

private:
    enum class Source { None, Mouse, Finger };
    void press(Vec2 p, Source s);
    void release();

    bool down_ = false, up_ = false, held_ = false, back_ = false, quit_ = false;
    bool focusLost_ = false;
    bool hovering_ = false;
    bool hidden_ = false;
    float wheel_ = 0;
    Vec2 position_{};
    Source source_ = Source::None;
    int64_t finger_ = 0;
};

}  // namespace engine
