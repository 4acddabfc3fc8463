/*
 * Carries save requests from the game to the page's JavaScript and hands the result of each copy
 * back.
 */
#include "platform/storage/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/storage/Log.h"

namespace engine {

void WebStorage::persist() {
    EM_ASM({
        if (Module.plumtanglePersist) Module.plumtanglePersist();
    });
}

void WebStorage::synced(const std::string& error) {
    // Compared before lastError_ is overwritten, so a repeated error is logged once.
    if (!error.empty() && error != lastError_) Log::warning("Progress not saved in the browser's storage: " + error);
    lastError_ = error;
    if (!error.empty() && onFailure) onFailure(error);
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void plumtangle_storage_synced(const char* error) {
    engine::WebStorage::synced(error ? error : "");
}

#endif
