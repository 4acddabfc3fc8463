/*
 * Moves its own opacity towards 1 while reduced motion is on and the dim is shown, and towards 0
 * otherwise, while deciding whether the dim itself is drawn. Each frame takes one step and asks
 * for another until the target is reached.
 */
#include "shell/DimFade.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"
#include "session/ReducedMotion.h"

float DimFade::target() const {
    const engine::SceneObject* d = dim.get();
    return d && d->activeSelf() && ReducedMotion::on(object().engine()) ? 1.f : 0.f;
}

void DimFade::onFrame() {
    engine::Engine& e = object().engine();
    const bool reduced = ReducedMotion::on(e);
    const float to = target();
    // With 0.2 seconds, a 0.05 second frame moves the opacity by 0.25; a duration of zero or less
    // covers the whole range in one step.
    const float step = seconds > 0 ? e.clock().unscaledDeltaTime / seconds : 1.f;
    shown_ = !reduced ? 0.f : to > shown_ ? std::min(to, shown_ + step) : std::max(to, shown_ - step);
    if (auto* r = object().get<engine::UiRect>()) r->alpha = shown_;
    if (engine::SceneObject* d = dim.get())
        if (auto* r = d->get<engine::UiRect>()) r->alpha = reduced ? 0.f : 1.f;
    // Exact comparison works because min and max above land on the target itself.
    if (shown_ != to) wakeNextFrame();
}
