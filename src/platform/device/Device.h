#pragma once
// Device services: the browser, quitting, the screen. Each engine has its own (Engine::device()), into
// which the runner installs the window's versions; the static calls act on the current engine's.
// Without a window (headless, tests) addresses are logged and remembered instead of opened.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Device {
public:
    // Opens an http or https address in the browser or store; anything else is refused.
    static bool openUrl(const std::string& url);
    static void quit();
    static bool quitRequested();
    static void screenSize(int& width, int& height);
    static void keepScreenOn();

    // Back-end hooks.
    std::function<bool(const std::string&)> openUrlHandler;
    std::function<void(int&, int&)> screenSizeHandler;
    std::function<void()> keepScreenOnHandler;
    // Addresses asked for while no browser is attached (headless runs, tests).
    std::vector<std::string> openedUrls;

private:
    static Device& current();

    bool quitRequested_ = false;
};

}  // namespace engine
