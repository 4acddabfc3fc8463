#include "shell/PanelMotion.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"
#include "session/ReducedMotion.h"

void PanelMotion::bindMethods() { builtFrame_ = object().engine().clock().frame; }

void PanelMotion::onEnable() {
    // Shown while its scene is still being set up: it is part of the screen the scene opens on.
    engine::Engine& e = object().engine();
    still_ = ReducedMotion::on(e);
    t_ = e.clock().frame <= builtFrame_ + 2 ? seconds : 0;
    apply();
    if (t_ < seconds) wakeNextFrame();
    leaveAsGhost();
}

void PanelMotion::onDisable() { leaveAsGhost(); }

void PanelMotion::leaveAsGhost() {
    // Hidden, the layer leaves its last picture fading out as it came in, the card shrinking a
    // little unless motion is reduced (the switch may have changed while the panel was up).
    const bool still = ReducedMotion::on(object().engine());
    if (auto* r = object().get<engine::UiRect>()) r->fadeOutSeconds = seconds;
    if (engine::SceneObject* c = card.get())
        if (auto* r = c->get<engine::UiRect>()) r->fadeOutScale = still ? 1 : fromScale;
}

void PanelMotion::onFrame() {
    if (t_ >= seconds) return;
    t_ += object().engine().clock().unscaledDeltaTime;
    apply();
    if (t_ < seconds) wakeNextFrame();
}

void PanelMotion::apply() {
    const float p = progress();
    const float eased = 1 - (1 - p) * (1 - p) * (1 - p);  // fast at first, settling softly
    if (auto* r = object().get<engine::UiRect>()) r->alpha = eased;
    if (engine::SceneObject* c = card.get()) {
        const float s = still_ ? 1 : fromScale + (1 - fromScale) * eased;
        c->localScale = {s, s, 1};
    }
}
