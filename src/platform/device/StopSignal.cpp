#include "platform/device/StopSignal.h"

#include <csignal>
#include <initializer_list>

#include <SDL.h>

namespace engine {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) {
    if (stopSignal == 0) stopSignal = sig;
}

}  // namespace

void StopSignal::install() {
#ifndef __EMSCRIPTEN__
    // The window layer turns SIGINT and SIGTERM into a quit event of its own, which would end the run with
    // status 0 and leave SIGHUP out.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int StopSignal::received() { return stopSignal; }

void StopSignal::reset() { stopSignal = 0; }

}  // namespace engine
