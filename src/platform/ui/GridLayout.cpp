/*
 * Places the active UiRect children in a grid counted in child order, so hidden ones leave no gap.
 */
#include "platform/ui/GridLayout.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace engine {

void GridLayout::arrange() {
    const UiRect* own = object().get<UiRect>();
    const float width = own ? own->referenceSize().x : UiRect::kReferenceWidth;
    const int cols = columns > 0 ? columns : 1;
    const float rowWidth = cols * cellSize.x + (cols - 1) * spacing.x;
    const float left = (width - rowWidth) * 0.5f;
    int i = 0;
    for (const ObjectRef& c : object().children()) {
        SceneObject* child = c.get();
        if (!child || !child->activeSelf()) continue;
        UiRect* r = child->get<UiRect>();
        if (!r) continue;
        r->setAnchor({0, 0});
        r->pivot = {0, 0};
        r->size = cellSize;
        // With the default sizes and a width of 540, rowWidth is 498 and left 21, so i = 6 lands
        // at x 123, y 120.
        r->position = {left + (i % cols) * (cellSize.x + spacing.x), paddingTop + (i / cols) * (cellSize.y + spacing.y)};
        ++i;
    }
}

}  // namespace engine
