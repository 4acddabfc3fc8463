#include "platform/audio/AlsaMessages.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#endif

#include "platform/storage/Log.h"

namespace engine {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

// snd_lib_error_handler_t, declared here so the build needs no ALSA headers.
void toLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string message = std::string("ALSA: ") + text;
    if (err != 0) message += std::string(" (") + std::strerror(err < 0 ? -err : err) + ")";
    Log::line(message);
}

}  // namespace

bool AlsaMessages::routeToLog() {
    // The same copy SDL opens later; it stays loaded so that the handler is in place whenever SDL uses it.
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (!set) return false;
    return set(&toLog) == 0;
}
#else
bool AlsaMessages::routeToLog() { return false; }
#endif

}  // namespace engine
