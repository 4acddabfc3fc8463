/*
 * Queues overlays on the current engine's Gui; begin() empties a queue and sorted() puts it in
 * drawing order in place, greatest depth first.
 */
#include "platform/render/Gui.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

void Gui::drawOverlay(Color tint, int depth, std::string_view image) {
    std::vector<Overlay>& q = Engine::active().gui().queue_;
    q.push_back({tint, depth, std::string(image), q.size()});
}

void Gui::drawFrame(RectF box, float width, Color tint, int depth) {
    std::vector<Overlay>& q = Engine::active().gui().queue_;
    q.push_back({tint, depth, {}, q.size(), width, box});
}

void Gui::begin() { queue_.clear(); }

const std::vector<Gui::Overlay>& Gui::sorted() {
    // Stable, so calls with depths 0, 5, 0 come out as 5, first 0, second 0.
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.depth > b.depth; });
    return queue_;
}

}  // namespace engine
