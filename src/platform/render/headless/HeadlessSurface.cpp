#include "platform/render/headless/HeadlessSurface.h"

#include <SDL.h>

#include <algorithm>

#include "platform/storage/Log.h"

namespace engine {

HeadlessSurface::HeadlessSurface(int width, int height) {
    create(width, height);
    canvas_ = std::make_unique<Canvas>(renderer_);
    // Screenshots and the checks made on them keep the pixels of whole rasters; a window crops. Art
    // drawn as in a window is kept in the surface's own layout, as a window keeps it in its own.
    canvas_->setRasterPolicy(RasterPolicy::headless(SDL_PIXELFORMAT_ARGB8888));
    canvas_->setPixelOutput(surface_);
}

HeadlessSurface::~HeadlessSurface() {
    canvas_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool HeadlessSurface::create(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        Log::error(std::string("headless: cannot create a software renderer: ") + SDL_GetError());
        if (s) SDL_FreeSurface(s);
        return false;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    surface_ = s;
    renderer_ = r;
    return true;
}

int HeadlessSurface::width() const { return surface_ ? surface_->w : 0; }
int HeadlessSurface::height() const { return surface_ ? surface_->h : 0; }

bool HeadlessSurface::resize(int width, int height) {
    SDL_Surface* oldSurface = surface_;
    SDL_Renderer* oldRenderer = renderer_;
    surface_ = nullptr;
    renderer_ = nullptr;
    if (!create(width, height)) {
        surface_ = oldSurface;
        renderer_ = oldRenderer;
        return false;
    }
    canvas_->setRenderer(renderer_);
    canvas_->setPixelOutput(surface_);
    if (oldRenderer) SDL_DestroyRenderer(oldRenderer);
    if (oldSurface) SDL_FreeSurface(oldSurface);
    return true;
}

}  // namespace engine
