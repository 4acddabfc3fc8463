#pragma once
#include <cstdint>
#include <string>

struct SDL_RWops;
struct SDL_Surface;

namespace engine {

// SDL_image, opened at its first use rather than linked: a start whose art all comes from the raster
// cache then never maps it, nor the dozen image libraries under it. The browser build links it.
namespace ImageLibrary {

// IMG_LoadSizedSVG_RW, IMG_Load_RW (the source left open) and IMG_SavePNG_RW (the destination
// closed); null or -1, with SDL's error set, when the library cannot be opened.
SDL_Surface* loadSizedSvg(SDL_RWops* source, int width, int height);
SDL_Surface* load(SDL_RWops* source);
int savePng(SDL_Surface* surface, SDL_RWops* destination);

// Tells one build of the library from another without opening it where it can (the installed file's
// identity), so a library upgrade makes rasters of its own; 0 when nothing can tell.
uint64_t identity();

}  // namespace ImageLibrary

}  // namespace engine
