#pragma once
#include <cstdint>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// What a drawing surface decides about turning the scene into pixels: how art is rasterised and
// kept, and how much of each picture is drawn again. A desktop window, a browser canvas and a
// headless surface each make their choices here, once; the caches and renderers only read them.
struct RasterPolicy {
    // Art prepared for a window: a raster more than half transparent keeps only its content, sizes
    // that hold get rasters of their own, opaque art is copied, what a full-screen cover hides is not
    // drawn. Off keeps the stepped, whole rasters headless screenshots have always been drawn from.
    bool windowArt = true;
    // Rasters of exact sizes (and art made ahead) are made on a worker thread. Without threads they
    // are made on the drawing thread, one a picture, and nothing is made ahead.
#ifdef __EMSCRIPTEN__
    bool rasterWorker = false;
#else
    bool rasterWorker = true;
#endif
    // The pixel format (an SDL_PIXELFORMAT_*) the output is drawn in; art is kept in it so drawing
    // copies pixels as they are. 0 keeps the rasteriser's format.
    uint32_t outputFormat = 0;
    // The output keeps its pixels from one picture to the next, so a picture is drawn and shown only
    // where it changed.
    bool partialRedraw = false;
    // The bands beside the play area are cleared to transparent, not black: in a browser they show
    // the page behind the canvas (the game's sky), as phone games fill a tall screen; inside the
    // picture every scene draws an opaque backdrop.
#ifdef __EMSCRIPTEN__
    bool transparentBands = true;
#else
    bool transparentBands = false;
#endif

    // A window on `renderer` showing `window`: art in the window's format, and where a software
    // renderer keeps the window's pixels, or the GPU's drawing buffer is kept between pictures
    // (`keptBuffer`: a browser canvas asked to preserve it), pictures drawn in part.
    static RasterPolicy forWindow(SDL_Window* window, SDL_Renderer* renderer, bool keptBuffer = false);
    // A surface in memory with the given pixel format: whole stepped rasters, every picture drawn
    // whole, so screenshots compare across runs and machines.
    static RasterPolicy headless(uint32_t format);
    // Whether `renderer` rasterises on the CPU (SDL's software renderer).
    static bool software(SDL_Renderer* renderer);
};

}  // namespace engine
