#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"

namespace engine {

// Full-screen overlays requested from onGui. They are drawn after the sprites and the UI, over the
// whole play area. Depth works the way immediate-mode GUIs use it: a lower depth is drawn later and
// so lies in front; equal depths keep the order of the calls. Each engine has its own queue
// (Engine::gui()); drawOverlay adds to the current engine's.
class Gui {
public:
    struct Overlay {
        Color tint;
        int depth;
        std::string image;  // empty: a plain rectangle of the tint
        size_t order;
    };

    // Only meaningful inside Engine::guiPass(), which the scene renderer runs.
    static void drawOverlay(Color tint, int depth, std::string_view image = {});

    // For the renderer: forget last pass's overlays / the queued ones, in drawing order.
    void begin();
    const std::vector<Overlay>& sorted();

private:
    std::vector<Overlay> queue_;
};

}  // namespace engine
