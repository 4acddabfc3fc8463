#include "shell/rotation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/TurnGrain.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "session/ReducedMotion.h"

void rotation::onFrame() {
    engine::SceneObject& o = object();
    if (ReducedMotion::on(o.engine()) || underABackdrop()) {
        last_ = -1;
        return;
    }
    const double now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    float turn = kDegreesPerSecond * dt;
    // A window that slept until the next step moved the clock on without frames: the turn keeps up.
    if (last_ >= 0)
        if (const double slept = now - last_ - dt; slept > 1e-6) turn += kDegreesPerSecond * static_cast<float>(slept);
    last_ = now;

    const auto* r = o.get<engine::UiRect>();
    const engine::RectF box = r ? r->screenRect() : engine::RectF{};
    const float step = o.engine().state<engine::TurnGrain>().stepFor(box.w, box.h);
    if (step <= 0) {
        if (onBeats_) o.localRotation = exact_;
        onBeats_ = false;
        o.localRotation += turn;
        return wakeNextFrame();
    }
    if (!onBeats_) exact_ = o.localRotation;
    onBeats_ = true;
    exact_ += turn;
    // Shown as it stood on the last beat: between beats the picture holds, whether or not frames run.
    const double beat = std::floor((now + kBeatSlack) / kBeatSeconds) * kBeatSeconds;
    o.localRotation = exact_ - kDegreesPerSecond * static_cast<float>(std::max(0.0, now - beat));

    // The picture is drawn at its whole angle (its parents' turns and its own) rounded to the step: it
    // changes on the first beat at which that angle has passed half a step beyond the drawn one.
    float parents = 0;
    for (const engine::SceneObject* p = o.parent(); p; p = p->parent()) parents += p->localRotation;
    const float shown = parents + o.localRotation;
    const float next = (std::round(shown / step) + 0.5f) * step;
    const double reached = now + std::max(0.0f, next - (parents + exact_)) / kDegreesPerSecond;
    wakeAt(std::ceil((reached + kBeatSlack) / kBeatSeconds) * kBeatSeconds - kBeatSlack);
}

bool rotation::underABackdrop() const {
    const engine::SceneObject& o = object();
    const engine::SceneObject* parent = o.parent();
    if (!parent) return false;
    bool after = false;
    for (const engine::ObjectRef& ref : parent->children()) {
        const engine::SceneObject* s = ref.get();
        if (s == &o) after = true;
        if (!after || s == &o || !s || !s->activeInHierarchy()) continue;
        const auto* r = s->get<engine::UiRect>();
        const auto* img = s->get<engine::UiImage>();
        if (r && img && img->enabled() && img->color.a > 0 && r->anchorMin == engine::Vec2{0, 0} &&
            r->anchorMax == engine::Vec2{1, 1} && r->size == engine::Vec2{0, 0})
            return true;
    }
    return false;
}
