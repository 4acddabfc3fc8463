/*
 * Shows or hides the badge according to the wheel's wait and, while it is hidden, books a wake-up
 * for the moment the wait ends.
 */
#include "services/SpinWheelBadge.h"

#include "services/SpinWheel.h"
#include "platform/core/SceneObject.h"

void SpinWheelBadge::references(engine::RefVisitor& v) {
    v(badge, wheel);
}

void SpinWheelBadge::update() {
    engine::SceneObject* b = badge.get();
    SpinWheel* w = wheel.get();
    if (!b || !w) return;
    const bool ready = SpinWheel::spinReady(w->msToWait);
    // Switches the object only when its state has to change.
    if (b->activeSelf() != ready) b->setActive(ready);
    if (!ready) wakeAfterUnscaled(SpinWheel::remainingSeconds(w->msToWait));  // the badge comes back then
}
