#pragma once
#include <cstdint>
#include <limits>

namespace engine {

class Engine;

// How long until a wake-up that is never due: only input can change anything.
inline constexpr double kNever = std::numeric_limits<double>::infinity();

// A window sleeps through frames that would change nothing: after a frame that drew nothing new it
// waits for input or for the earliest wake-up asked for (Engine::nextChange). A behaviour or system
// asks where it starts or continues a change that no input will drive: the next frame while it
// animates, or a time when it next changes by itself (a countdown's next shown second). One that asks
// nothing is woken by input only; one that changes what is drawn without asking freezes the window
// until the next input, which the checkWakeUps setting (WakeCheck) catches in the tests.
class Wakeable {
public:
    // The frame after the present one (or after the one running) is wanted.
    void wakeNextFrame();
    // Woken when the game clock reaches `gameTime` (not while game time stands still), or `seconds`
    // of game time from now.
    void wakeAt(double gameTime);
    void wakeAfter(double seconds);
    // Woken when the unscaled clock reaches `unscaledTime`, or `seconds` of unscaled time from now:
    // for what counts in real time whatever the time scale (an advert's seconds, a key's repeat).
    void wakeAtUnscaled(double unscaledTime);
    void wakeAfterUnscaled(double seconds);

protected:
    Wakeable() = default;
    Wakeable(const Wakeable&) {}  // a copy asks for itself
    Wakeable& operator=(const Wakeable&) { return *this; }
    ~Wakeable() = default;

private:
    friend class Engine;
    // The engine the requests go to; null while there is none (nothing is asked then).
    virtual Engine* wakeEngine() const = 0;

    // One pending request of each kind; an earlier time replaces a later one, a time that has passed
    // is over. Engine::nextChange reads them.
    uint64_t frameFrom_ = 0;  // a frame numbered this or later is wanted (0: none)
    double gameAt_ = kNever;
    double unscaledAt_ = kNever;
};

}  // namespace engine
