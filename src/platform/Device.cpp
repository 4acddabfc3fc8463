/*
 * Sends each request to its installed hook and otherwise falls back to an answer that needs no
 * window: a remembered address, a fixed portrait size or nothing.
 */
#include "platform/Device.h"

#include "platform/log.h"

namespace engine {

namespace {
bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}
}  // namespace

bool Device::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::warning("Refused to open '" + url + "': only http and https addresses are opened");
        return false;
    }
    if (openUrlHandler) return openUrlHandler(url);
    openedUrls.push_back(url);
    Log::line("Open address: " + url);
    return true;
}

void Device::screenSize(int& width, int& height) {
    if (screenSizeHandler) return screenSizeHandler(width, height);
    width = 540;
    height = 960;
}

void Device::keepScreenOn() {
    if (keepScreenOnHandler) keepScreenOnHandler();
}

}  // namespace engine
