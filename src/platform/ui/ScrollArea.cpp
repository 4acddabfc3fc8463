/*
 * Clamps a vertical scroll offset to the content height beyond the viewport's, taking the viewport
 * as zero high without a UiRect. Only setOffset() clamps, so call it again after shrinking
 * contentSize.
 */
#include "platform/ui/ScrollArea.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiRect.h"

namespace engine {

void ScrollArea::onCreate() { UiSystem::of(object().engine()); }

float ScrollArea::maxOffset() const {
    const UiRect* view = ownerOrNull() ? object().get<UiRect>() : nullptr;
    float viewH = view ? view->referenceSize().y : 0.f;
    return std::max(0.f, contentSize.y - viewH);
}

void ScrollArea::setOffset(float o) { offset_ = std::clamp(o, 0.f, maxOffset()); }

float ScrollArea::normalizedPosition() const {
    float m = maxOffset();
    return m > 0 ? offset_ / m : 0.f;
}

}  // namespace engine
