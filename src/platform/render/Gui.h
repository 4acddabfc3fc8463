#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/RectF.h"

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
        // Above 0: not the whole play area but a frame of this width (output pixels) around `box`.
        float frameWidth = 0;
        RectF box{};
    };

    // Only meaningful inside Engine::guiPass(), which the scene renderer runs.
    static void drawOverlay(Color tint, int depth, std::string_view image = {});
    // A rectangular frame `width` pixels wide just outside `box` (output pixels): a focus ring.
    static void drawFrame(RectF box, float width, Color tint, int depth);

    // For the renderer: forget last pass's overlays / the queued ones, in drawing order.
    void begin();
    const std::vector<Overlay>& sorted();

private:
    std::vector<Overlay> queue_;
};

}  // namespace engine
