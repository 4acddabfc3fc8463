/*
 * Forwards each static call to the current engine's Device, looked up anew every time, and from
 * there to the installed handler if there is one. Without a handler an address is logged and
 * recorded, the screen size is 540 by 960, and keeping the screen on does nothing.
 */
#include "platform/device/Device.h"

#include "platform/core/Engine.h"
#include "platform/storage/Log.h"

namespace engine {

namespace {
bool isWebAddress(const std::string& url) {
    // rfind limited to position 0 can only match at the start, so this is a case-sensitive prefix
    // test.
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}
}  // namespace

Device& Device::current() { return Engine::active().device(); }

bool Device::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::warning("Refused to open '" + url + "': only http and https addresses are opened");
        return false;
    }
    Device& d = current();
    if (d.openUrlHandler) return d.openUrlHandler(url);
    d.openedUrls.push_back(url);
    Log::line("Open address: " + url);
    return true;
}

void Device::quit() { current().quitRequested_ = true; }

bool Device::quitRequested() { return current().quitRequested_; }

void Device::screenSize(int& width, int& height) {
    Device& d = current();
    if (d.screenSizeHandler) return d.screenSizeHandler(width, height);
    width = 540;
    height = 960;
}

void Device::keepScreenOn() {
    if (Device& d = current(); d.keepScreenOnHandler) d.keepScreenOnHandler();
}

}  // namespace engine
