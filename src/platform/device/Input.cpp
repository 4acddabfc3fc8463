/*
 * Turns SDL events and scripted calls into one pointer state and one set of navigation bits.
 * Pointer presses from mouse, finger or keys meet in press() and release(), where source_ records
 * who owns the press so that another device's events do not end it. Keys, pad buttons and the
 * stick meet in scriptNavDown() and scriptNavUp(). beginFrame() has to run before a frame's events
 * are fed, or the previous frame's edges would be reported again.
 */
#include "platform/device/Input.h"

#include <SDL.h>

namespace engine {

// Clears only what belongs to a single frame. Held state, position, hovering, window hidden and
// the quit request carry over until an event or a setter changes them.
void Input::beginFrame() {
    down_ = up_ = back_ = focusLost_ = false;
    wheel_ = 0;
    navPressed_ = 0;
}

void Input::scriptNavDown(uint16_t keys) {
    // Only bits not yet held count as pressed, so this must come before navHeld_ is updated. With
    // NavUp (1) held, keys of NavUp and NavLeft (5) add just NavLeft (4).
    navPressed_ |= keys & ~navHeld_;
    navHeld_ |= keys;
    navActive_ = true;
}

void Input::scriptNavUp(uint16_t keys) { navHeld_ &= ~keys; }

void Input::setStick(uint16_t bits) {
    if (bits == stick_) return;
    // Only the bits that differ are passed on, so a direction that stays leaned is not pressed
    // again. Going from up-left (5) to left (4) gives gone = 1 and added = 0.
    const uint16_t gone = stick_ & ~bits, added = bits & ~stick_;
    stick_ = bits;
    if (gone) scriptNavUp(gone);
    if (added) scriptNavDown(added);
}

namespace {

// Returns a single NavKey bit, or 0 for a key that does not navigate, which callers use to skip
// the event.
uint16_t navKeyOf(const SDL_Keysym& k) {
    // Alt+Enter is the fullscreen switch, not the action.
    if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) return 0;
    switch (k.sym) {
        case SDLK_UP: case SDLK_w: case SDLK_KP_8: return Input::NavUp;
        case SDLK_DOWN: case SDLK_s: case SDLK_KP_2: return Input::NavDown;
        case SDLK_LEFT: case SDLK_a: case SDLK_KP_4: return Input::NavLeft;
        case SDLK_RIGHT: case SDLK_d: case SDLK_KP_6: return Input::NavRight;
        case SDLK_q: case SDLK_KP_7: return Input::NavUpLeft;
        case SDLK_e: case SDLK_KP_9: return Input::NavUpRight;
        case SDLK_z: case SDLK_KP_1: return Input::NavDownLeft;
        case SDLK_c: case SDLK_KP_3: return Input::NavDownRight;
        case SDLK_SPACE: case SDLK_RETURN: case SDLK_KP_ENTER: return Input::NavAction;
        default: return 0;
    }
}

// Pad B is absent because feedSdlEvent() treats it as the back key.
uint16_t navButtonOf(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Input::NavUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Input::NavDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Input::NavLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Input::NavRight;
        case SDL_CONTROLLER_BUTTON_A: return Input::NavAction;
        case SDL_CONTROLLER_BUTTON_START: return Input::NavPause;
        default: return 0;
    }
}

// The stick leans towards a direction past a third of its travel, and lets go below a fifth, so a
// thumb resting near the line does not flicker between directions.
uint16_t stickBits(float x, float y, uint16_t before) {
    // An axis that already leans uses the lower limit: x = 0.3 gives nothing from rest, but keeps
    // NavRight once it is set, until x falls to 0.2. The axes are judged apart, so a diagonal lean
    // sets two direction bits and not one of the diagonal keys.
    auto axis = [](float v, bool was) { return v > (was ? 0.2f : 0.35f) ? 1 : v < -(was ? 0.2f : 0.35f) ? -1 : 0; };
    const int dx = axis(x, (before & (Input::NavLeft | Input::NavRight)) != 0);
    const int dy = axis(y, (before & (Input::NavUp | Input::NavDown)) != 0);
    return uint16_t((dx < 0 ? Input::NavLeft : dx > 0 ? Input::NavRight : 0) |
                    (dy < 0 ? Input::NavUp : dy > 0 ? Input::NavDown : 0));
}

}  // namespace

void Input::press(Vec2 p, Source s) {
    position_ = p;
    // A press during a press moves the pointer but raises no second down edge and leaves the first
    // source as owner.
    if (held_) return;
    held_ = true;
    down_ = true;
    source_ = s;
}

void Input::release() {
    // Callers may release without checking, as the focus-loss case does; with nothing held, no up
    // edge is reported.
    if (!held_) return;
    held_ = false;
    up_ = true;
    source_ = Source::None;
}

void Input::setState(const State& s) {
    down_ = s.down, up_ = s.up, held_ = s.held, back_ = s.back, quit_ = s.quit;
    wheel_ = s.wheel;
    position_ = s.position;
    // State does not record the source, so a held press is given to the mouse. Navigation bits are
    // left alone; setNavState() restores those.
    source_ = held_ ? Source::Mouse : Source::None;
}

void Input::scriptDown(Vec2 p) { press(p, Source::Mouse); }
void Input::navPress(Vec2 p) { press(p, Source::Keys); }
void Input::scriptMove(Vec2 p) { position_ = p; }
void Input::scriptUp() { release(); }

void Input::feedSdlEvent(const SDL_Event& e, const WindowMetrics& m) {
    // Mouse events come in window points and are scaled to output pixels: with a window 800 wide
    // and an output 1600 wide, x = 100 becomes 200. Finger events come as fractions of the window,
    // so 0.5 becomes 800.
    auto fromWindow = [&](float x, float y) { return Vec2{x * m.scaleX(), y * m.scaleY()}; };
    auto fromTouch = [&](float nx, float ny) {
        return Vec2{nx * static_cast<float>(m.outputW), ny * static_cast<float>(m.outputH)};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events; the finger events already count them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointerUsed();
            if (source_ != Source::Finger) press(fromWindow(e.button.x, e.button.y), Source::Mouse);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A press owned by a finger or by keys is not ended by the mouse button. The position
            // is set first, so the up edge is seen where the button was let go.
            if (source_ == Source::Mouse) {
                position_ = fromWindow(e.button.x, e.button.y);
                release();
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Finger) break;
            // A key-held chain keeps the pointer until its key is let go.
            if (held_ && source_ == Source::Keys) break;
            pointerUsed();
            position_ = fromWindow(e.motion.x, e.motion.y);
            hovering_ = true;
            break;
        case SDL_FINGERDOWN:
            pointerUsed();
            hovering_ = false;
            if (held_) break;  // only the first finger steers
            // The id ties later motion and lifting to this finger; events from other fingers are
            // ignored while it holds the press.
            finger_ = e.tfinger.fingerId;
            press(fromTouch(e.tfinger.x, e.tfinger.y), Source::Finger);
            break;
        case SDL_FINGERMOTION:
            if (source_ == Source::Finger && e.tfinger.fingerId == finger_)
                position_ = fromTouch(e.tfinger.x, e.tfinger.y);
            break;
        case SDL_FINGERUP:
            if (source_ == Source::Finger && e.tfinger.fingerId == finger_) {
                position_ = fromTouch(e.tfinger.x, e.tfinger.y);
                release();
            }
            break;
        case SDL_MOUSEWHEEL: {
            float dy = e.wheel.preciseY;
            // Several wheel events in one frame add up, and a flipped direction is negated so that
            // the sign means the same on every system.
            wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -dy : dy;
            break;
        }
        case SDL_KEYDOWN:
            // Without this a held Escape would raise back_ again on each repeat.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) back_ = true;
            else if (uint16_t k = navKeyOf(e.key.keysym)) scriptNavDown(k);
            break;
        case SDL_KEYUP:
            if (uint16_t k = navKeyOf(e.key.keysym)) scriptNavUp(k);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Opened for its events; SDL closes it when it is unplugged.
            SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // On removal the event carries an instance id, whereas on adding it carries a device
            // index, hence the lookup.
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
            setStick(0);
            // Drops all ten navigation bits, whichever device set them, so nothing the pad held
            // stays held after it is gone.
            scriptNavUp(kNavDirections | NavAction | NavPause);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Both assignments belong to the if, joined by the comma. Unlike Escape, pad B also
            // turns navActive_ on.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) back_ = true, navActive_ = true;
            else if (uint16_t k = navButtonOf(e.cbutton.button)) scriptNavDown(k);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (uint16_t k = navButtonOf(e.cbutton.button)) scriptNavUp(k);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Each event reports one axis, so the other keeps its last value and both are judged
            // together. A raw 16384 becomes about 0.5.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = float(e.caxis.value) / 32767.f;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = float(e.caxis.value) / 32767.f;
            else break;
            setStick(stickBits(stickX_, stickY_, stick_));
            break;
        case SDL_WINDOWEVENT:
            // A drag whose release happens outside a window that lost focus would never end.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release();
            // The tests are separate because one event can matter to several of them: losing focus
            // ends the press, stops hovering and sets focusLost_, while minimising sets focusLost_
            // and hidden_.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) hovering_ = false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                focusLost_ = true;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) hidden_ = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                hidden_ = false;
            break;
        case SDL_QUIT:
            quit_ = true;
            break;
        default:
            break;
    }
}

}  // namespace engine
