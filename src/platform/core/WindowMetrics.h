#pragma once

namespace engine {

// A window's size in the points its events use and the renderer's output size in pixels; they
// differ on high-DPI screens.
struct WindowMetrics {
    int windowW = 0, windowH = 0;
    int outputW = 0, outputH = 0;
    float scaleX() const { return windowW > 0 ? static_cast<float>(outputW) / windowW : 1.f; }
    float scaleY() const { return windowH > 0 ? static_cast<float>(outputH) / windowH : 1.f; }
};

}  // namespace engine
