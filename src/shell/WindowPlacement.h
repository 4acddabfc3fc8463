#pragma once
// The desktop window comes back as the player left it: size, position and fullscreen, kept in the
// preferences. A first start, with nothing stored, keeps the window's own default.
namespace engine {
class SdlWindow;
}

class WindowPlacement {
public:
    static void restore(engine::SdlWindow& window);
    static void store(const engine::SdlWindow& window);
};
