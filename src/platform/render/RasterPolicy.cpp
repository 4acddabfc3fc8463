#include "platform/render/RasterPolicy.h"

#include <SDL.h>

#include <cstring>

namespace engine {

bool RasterPolicy::software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
}

RasterPolicy RasterPolicy::forWindow(SDL_Window* window, SDL_Renderer* renderer, bool keptBuffer) {
    RasterPolicy p;
    p.outputFormat = window ? SDL_GetWindowPixelFormat(window) : 0;
    // The software renderer draws into the window's own surface, which holds the last picture; a
    // GPU's back buffers do not, unless asked to keep it.
    p.partialRedraw = software(renderer) || keptBuffer;
    return p;
}

RasterPolicy RasterPolicy::headless(uint32_t format) {
    RasterPolicy p;
    p.windowArt = false;
    p.outputFormat = format;
    return p;
}

}  // namespace engine
