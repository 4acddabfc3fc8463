#pragma once

namespace engine {

// Time that runs only while the window is seen. A full-screen advert plays on it: one on a
// minimised window or a hidden tab stands still and goes on where it stopped once it is shown.
class SeenClock {
public:
    // Once per poll, with the unscaled time and whether the window is hidden now; the span since
    // the last call counts as hidden when the window was hidden at that call.
    void update(double now, bool hidden) {
        if (started_ && wasHidden_) hiddenFor_ += now - last_;
        last_ = now;
        wasHidden_ = hidden;
        started_ = true;
    }
    double at(double now) const { return now - hiddenFor_ - (started_ && wasHidden_ ? now - last_ : 0); }

private:
    double hiddenFor_ = 0, last_ = 0;
    bool wasHidden_ = false, started_ = false;
};

}  // namespace engine
