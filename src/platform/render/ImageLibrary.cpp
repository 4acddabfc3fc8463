/*
 * Hands image loading and PNG saving on to SDL_image: directly in the browser build, elsewhere
 * through function pointers that library() looks up when first asked. The wrappers share that one
 * result, and missing() turns a failed opening into SDL's error text. identity() gives a number
 * for the library in use, taken from the file's details where its folder is known at build time.
 */
#include "platform/render/ImageLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <sys/stat.h>

#include <mutex>
#endif

namespace engine::ImageLibrary {

#ifdef __EMSCRIPTEN__

SDL_Surface* loadSizedSvg(SDL_RWops* source, int width, int height) { return IMG_LoadSizedSVG_RW(source, width, height); }
SDL_Surface* load(SDL_RWops* source) { return IMG_Load_RW(source, 0); }
int savePng(SDL_Surface* surface, SDL_RWops* destination) { return IMG_SavePNG_RW(surface, destination, 1); }
uint64_t identity() {
    const SDL_version* v = IMG_Linked_Version();
    // Minor and patch take one byte each: major 1, minor 2, patch 3 give 0x010203.
    return uint64_t(v->major) << 16 | uint64_t(v->minor) << 8 | v->patch;
}

#else

namespace {

// The library by its run-time name, beside where the build found it, or wherever the loader looks.
constexpr const char* kName = "libSDL2_image-2.0.so.0";

struct Library {
    decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
    decltype(&IMG_Load_RW) load = nullptr;
    decltype(&IMG_SavePNG_RW) savePng = nullptr;
    decltype(&IMG_Linked_Version) version = nullptr;
    std::string error;
};

// A failed opening is kept too: the lambda returns normally, so call_once does not run it again.
// The handle is not closed, which keeps the pointers valid.
const Library& library() {
    static Library lib;
    static std::once_flag opened;
    // The raster worker may be the first to ask.
    std::call_once(opened, [] {
        void* handle = nullptr;
#ifdef PLUMTANGLE_IMAGE_LIBRARY_DIR
        handle = dlopen(PLUMTANGLE_IMAGE_LIBRARY_DIR "/libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
#endif
        if (!handle) handle = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror() may return null, hence the fallback text; after two failed tries it tells
            // of the second.
            const char* why = dlerror();
            lib.error = why ? why : std::string("cannot open ") + kName;
            return;
        }
        lib.loadSizedSvg = reinterpret_cast<decltype(lib.loadSizedSvg)>(dlsym(handle, "IMG_LoadSizedSVG_RW"));
        lib.load = reinterpret_cast<decltype(lib.load)>(dlsym(handle, "IMG_Load_RW"));
        lib.savePng = reinterpret_cast<decltype(lib.savePng)>(dlsym(handle, "IMG_SavePNG_RW"));
        lib.version = reinterpret_cast<decltype(lib.version)>(dlsym(handle, "IMG_Linked_Version"));
        if (!lib.loadSizedSvg || !lib.load || !lib.savePng || !lib.version) {
            // Either all four pointers are set or none, so a test of one answers for the rest.
            lib = Library{};
            lib.error = std::string(kName) + " lacks the calls the game makes";
        }
    });
    return lib;
}

bool missing(const Library& lib) {
    if (lib.load) return false;
    SDL_SetError("%s", lib.error.c_str());
    return true;
}

}  // namespace

SDL_Surface* loadSizedSvg(SDL_RWops* source, int width, int height) {
    const Library& lib = library();
    return missing(lib) ? nullptr : lib.loadSizedSvg(source, width, height);
}

SDL_Surface* load(SDL_RWops* source) {
    const Library& lib = library();
    return missing(lib) ? nullptr : lib.load(source, 0);
}

int savePng(SDL_Surface* surface, SDL_RWops* destination) {
    const Library& lib = library();
    if (missing(lib)) {
        // The library's call would have closed the destination, so it is closed on this path as
        // well.
        SDL_RWclose(destination);
        return -1;
    }
    return lib.savePng(surface, destination, 1);
}

uint64_t identity() {
#ifdef PLUMTANGLE_IMAGE_LIBRARY_DIR
    // The installed file: an upgrade replaces it, which changes its inode, size or time.
    struct stat st {};
    if (::stat(PLUMTANGLE_IMAGE_LIBRARY_DIR "/libSDL2_image-2.0.so.0", &st) == 0)
        return (uint64_t(st.st_ino) << 32) ^ uint64_t(st.st_size) ^ (uint64_t(st.st_mtim.tv_sec) << 8) ^
               uint64_t(st.st_mtim.tv_nsec);
#endif
    const Library& lib = library();
    // Reached when the file's details cannot be had: this opens the library, and 0 stands for a
    // failed opening.
    if (!lib.version) return 0;
    const SDL_version* v = lib.version();
    return uint64_t(v->major) << 16 | uint64_t(v->minor) << 8 | v->patch;
}

#endif

}  // namespace engine::ImageLibrary
