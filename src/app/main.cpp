// Plumtangle: the command line, then the game.
#include <cstdlib>
#include <iostream>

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

int main(int argc, char** argv) { return runCommandLine(argc, argv); }
