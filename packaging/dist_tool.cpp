// Build-time helper for the installed files: the man page from the command-line table, and the
// hicolor icons rasterised from the icon's SVG.
//   plumtangle_dist_tool man OUT
//   plumtangle_dist_tool icon SVG SIZE OUT
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/CommandLine.h"

namespace {

int man(const char* out) {
    std::ofstream f(out, std::ios::binary);
    f << CommandLine::manPage();
    f.close();
    if (f) return 0;
    std::cerr << "cannot write " << out << "\n";
    return 1;
}

int icon(const char* svg, int size, const char* out) {
    SDL_RWops* in = SDL_RWFromFile(svg, "rb");
    SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    if (!s || s->w != size || s->h != size) {
        std::cerr << "cannot rasterise " << svg << " at " << size << ": " << IMG_GetError() << "\n";
        if (s) SDL_FreeSurface(s);
        return 1;
    }
    const int status = IMG_SavePNG(s, out) == 0 ? 0 : 1;
    if (status) std::cerr << "cannot write " << out << ": " << IMG_GetError() << "\n";
    SDL_FreeSurface(s);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "man" && argc == 3) return man(argv[2]);
    if (what == "icon" && argc == 5) return icon(argv[2], std::atoi(argv[3]), argv[4]);
    std::cerr << "usage: plumtangle_dist_tool man OUT | icon SVG SIZE OUT\n";
    return 2;
}
