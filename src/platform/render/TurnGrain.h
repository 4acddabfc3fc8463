#pragma once
#include <cmath>

namespace engine {

// How finely the pictures of a run show a turn. A window turns art in steps that move a picture's
// corners half a pixel at most (Canvas::image): between two steps a slowly turning picture draws the
// same pixels, so what turns it need only be woken when the next step is reached. Headless pictures
// turn by any angle. One per engine (Engine::state), set by the window that draws its pictures.
struct TurnGrain {
    bool stepped = false;

    // The step, in degrees, that a picture of `w` x `h` output pixels turns in: 0 when it turns by
    // any angle.
    float stepFor(float w, float h) const { return stepped ? windowStep(w, h) : 0.f; }
    static float windowStep(float w, float h) {
        const float step = 0.5f / (0.5f * std::hypot(w, h)) * (180.f / 3.14159265358979f);
        return step > 0 && std::isfinite(step) ? step : 0.f;
    }
    // The drawn angle of a picture at `degrees` that turns in `step`s.
    static float drawnAngle(float degrees, float step) { return step > 0 ? std::round(degrees / step) * step : degrees; }
};

}  // namespace engine
