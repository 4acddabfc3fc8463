#pragma once
#include <memory>

#include "platform/render/Canvas.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

// Drawing without a window: a software renderer on a memory surface. Needs no video driver, so
// headless runs and CI can render and take screenshots with no display.
class HeadlessSurface {
public:
    explicit HeadlessSurface(int width = 540, int height = 960);
    ~HeadlessSurface();
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    Canvas& canvas() { return *canvas_; }
    int width() const;
    int height() const;
    // New pixel size; what was drawn is gone and the caches are rebuilt.
    bool resize(int width, int height);
    // A memory surface is always current: nothing to flip.
    void present() {}

private:
    bool create(int width, int height);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace engine
