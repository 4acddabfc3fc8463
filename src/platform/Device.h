#pragma once
// Device services: the browser, quitting, the screen. The runner installs the window's versions;
// without a window (headless, tests) addresses are logged and remembered instead of opened.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Device {
public:
    // Opens an http or https address in the browser or store; anything else is refused.
    static bool openUrl(const std::string& url);
    static void quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void resetQuit() { quitRequested_ = false; }
    static void screenSize(int& width, int& height);
    static void keepScreenOn();

    // Back-end hooks.
    static inline std::function<bool(const std::string&)> openUrlHandler;
    static inline std::function<void(int&, int&)> screenSizeHandler;
    static inline std::function<void()> keepScreenOnHandler;
    // Addresses asked for while no browser is attached (headless runs, tests).
    static inline std::vector<std::string> openedUrls;

private:
    static inline bool quitRequested_ = false;
};

}  // namespace engine
