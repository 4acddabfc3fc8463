// Plumtangle: the command line, then the game.
#include <cstdlib>
#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/audio/AlsaMessages.h"
#include "app/CommandLine.h"
#include "app/RunServer.h"
#include "app/Runner.h"

namespace {

int runCommandLine(int argc, char** argv) {
    RunOptions options;
    if (const int status = CommandLine::parse(argc, argv, options, std::cout, std::cerr); status >= 0) return status;
    if (options.serveRuns) return serveRuns(stdin, stdout, argv[0], runCommandLine);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The window's class (X11) and app id (Wayland) name the desktop entry, so the desktop shows the
    // game's icon and name for its window. A value set by the caller wins.
    setenv("SDL_VIDEO_X11_WMCLASS", "org.plumtangle.game", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.plumtangle.game", 0);
#endif
    engine::AlsaMessages::routeToLog();
    return runGame(options);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Rasters, text lines and music buffers come and go by the hundred kilobytes as screens change. A
    // fixed threshold keeps every block that large in a mapping of its own, handed back when freed; the
    // default one rises to the largest block freed so far and leaves the next ones in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The audio callback, the texture worker and the clip renderer would each keep an arena of their
    // own, whose freed room stays theirs; they allocate seldom, so one arena for all costs no waiting
    // and keeps the heap to what is live.
    mallopt(M_ARENA_MAX, 1);
#endif
    return runCommandLine(argc, argv);
}
