#include "shell/VolumeSlider.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"
#include "platform/device/input.h"
#include "shell/SoundVolumes.h"
#include "session/TraverseScreenScript.h"

void VolumeSlider::onEnable() {
    dragging_ = false;
    show(SoundVolumes::get(bus));
}

void VolumeSlider::show(float v) {
    if (engine::UiSlider* s = slider.get()) s->setValue(v);
    if (engine::SceneObject* k = knob.get())
        if (auto* r = k->get<engine::UiRect>()) r->position.x = knobFrom + (knobTo - knobFrom) * v;
}

float VolumeSlider::positionAt(float x) const {
    const engine::UiRect* r = slider ? slider->object().get<engine::UiRect>() : nullptr;
    if (!r) return 0;
    const engine::RectF box = r->screenRect();
    return box.w > 0 ? std::clamp((x - box.x) / box.w, 0.f, 1.f) : 0.f;
}

void VolumeSlider::onFrame() {
    engine::UiSlider* s = slider.get();
    const engine::UiRect* r = s ? s->object().get<engine::UiRect>() : nullptr;
    if (!r) return;
    engine::Input& in = object().engine().input();
    const engine::Vec2 p = in.pointerPosition();
    if (in.pointerDown() && r->containsScreenPoint(p)) dragging_ = true;
    if (!dragging_) return;
    const float v = positionAt(p.x);
    show(v);
    const bool released = in.pointerUp() || !in.pointerHeld();
    SoundVolumes::set(bus, v, released);
    if (!released) return;
    dragging_ = false;
    if (!previewClip.empty() && TraverseScreenScript::isMusic)
        if (auto* a = object().get<engine::AudioSource>()) a->playOneShot(previewClip);
}
