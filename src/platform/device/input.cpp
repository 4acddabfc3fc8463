/*
 * Reduces mouse, finger, key and window events to one pointer with per-frame edges and lasting
 * states. Real and scripted presses both go through press() and release(), which keep the edges
 * and the held state in step. source_ remembers which device owns the current press, so that the
 * other one can't move or end it. beginFrame() has to run before a frame's events are fed, or it
 * would wipe their edges.
 */
#include "platform/device/input.h"

#include <SDL.h>

namespace engine {

// Only the edges and the wheel are cleared; held, hover, hidden and quit states carry over to the
// next frame.
void Input::beginFrame() {
    down_ = up_ = back_ = focusLost_ = false;
    wheel_ = 0;
}

void Input::press(Vec2 p, Source s) {
    position_ = p;
    // A second press while held moves the pointer but makes no new down edge and leaves the owner
    // as it was.
    if (held_) return;
    held_ = true;
    down_ = true;
    source_ = s;
}

void Input::release() {
    // Without this check, losing focus with no button down would report a release that had no
    // press.
    if (!held_) return;
    held_ = false;
    up_ = true;
    source_ = Source::None;
}

void Input::setState(const State& s) {
    down_ = s.down, up_ = s.up, held_ = s.held, back_ = s.back, quit_ = s.quit;
    wheel_ = s.wheel;
    position_ = s.position;
    // A State doesn't say which device pressed, so a held pointer is counted as the mouse's.
    source_ = held_ ? Source::Mouse : Source::None;
}

void Input::scriptDown(Vec2 p) { press(p, Source::Mouse); }
void Input::scriptMove(Vec2 p) { position_ = p; }
void Input::scriptUp() { release(); }

void Input::feedSdlEvent(const SDL_Event& e, const WindowMetrics& m) {
    auto fromWindow = [&](float x, float y) { return Vec2{x * m.scaleX(), y * m.scaleY()}; };
    // Touch positions arrive as fractions of the window: 0.5 across an output 1280 wide is pixel
    // 640.
    auto fromTouch = [&](float nx, float ny) {
        return Vec2{nx * static_cast<float>(m.outputW), ny * static_cast<float>(m.outputH)};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events; the finger events already count them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (source_ != Source::Finger) press(fromWindow(e.button.x, e.button.y), Source::Mouse);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (source_ == Source::Mouse) {
                position_ = fromWindow(e.button.x, e.button.y);
                release();
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Finger) break;
            position_ = fromWindow(e.motion.x, e.motion.y);
            hovering_ = true;
            break;
        case SDL_FINGERDOWN:
            // A touch ends any mouse hover, even when the finger itself is then ignored.
            hovering_ = false;
            if (held_) break;  // only the first finger steers
            finger_ = e.tfinger.fingerId;
            press(fromTouch(e.tfinger.x, e.tfinger.y), Source::Finger);
            break;
        case SDL_FINGERMOTION:
            if (source_ == Source::Finger && e.tfinger.fingerId == finger_)
                position_ = fromTouch(e.tfinger.x, e.tfinger.y);
            break;
        case SDL_FINGERUP:
            // The id check keeps a second finger's lift from ending the first one's drag.
            if (source_ == Source::Finger && e.tfinger.fingerId == finger_) {
                position_ = fromTouch(e.tfinger.x, e.tfinger.y);
                release();
            }
            break;
        case SDL_MOUSEWHEEL: {
            float dy = e.wheel.preciseY;
            // Several wheel events in a frame add up: 1 and 0.5 give 1.5. A flipped wheel reports
            // the opposite sign, which is turned back here.
            wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -dy : dy;
            break;
        }
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding Escape counts as one back press.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) back_ = true;
            break;
        case SDL_WINDOWEVENT:
            // A drag whose release happens outside a window that lost focus would never end.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release();
            if (e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) hovering_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                focusLost_ = true;
            // Losing focus alone doesn't set this, as the window may still be in view; minimising
            // sets both flags.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) hidden_ = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                hidden_ = false;
            break;
        case SDL_QUIT:
            // beginFrame() leaves this set, so the request is still there in later frames.
            quit_ = true;
            break;
        default:
            break;
    }
}

}  // namespace engine
