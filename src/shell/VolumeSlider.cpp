/*
 * Turns presses on a track or knob into one bus's volume. Enabling shows the bus's current level;
 * after that onFrame runs the drag: pressedOn starts it, positionAt turns the pointer's x into
 * 0..1, and show and SoundVolumes::set apply that value until the release ends it.
 */
#include "shell/VolumeSlider.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"
#include "platform/device/Input.h"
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

// Works in screen units; scale converts the track's own units to them. With box.x 100, box.w 200
// and a reference width of 400, scale is 0.5; knob ends 20 and 380 become 110 and 290, so x 200
// gives 0.5. A zero width or equal ends give 0 instead of a division by zero.
float VolumeSlider::positionAt(float x) const {
    const engine::UiRect* r = slider ? slider->object().get<engine::UiRect>() : nullptr;
    if (!r) return 0;
    // The value whose knob is drawn under the pointer: its centre travels from knobFrom to knobTo.
    const engine::RectF box = r->screenRect();
    const float width = r->referenceSize().x;
    const float scale = width > 0 ? box.w / width : 0;
    const float from = box.x + knobFrom * scale, to = box.x + knobTo * scale;
    return to > from ? std::clamp((x - from) / (to - from), 0.f, 1.f) : 0.f;
}

bool VolumeSlider::pressedOn(engine::Vec2 p) const {
    const engine::UiRect* r = slider ? slider->object().get<engine::UiRect>() : nullptr;
    if (r && r->containsScreenPoint(p)) return true;
    // The knob stands past the track's ends: a press on it counts too.
    const engine::SceneObject* k = knob.get();
    const engine::UiRect* kr = k ? k->get<engine::UiRect>() : nullptr;
    return kr && kr->containsScreenPoint(p);
}

void VolumeSlider::onFrame() {
    engine::UiSlider* s = slider.get();
    const engine::UiRect* r = s ? s->object().get<engine::UiRect>() : nullptr;
    if (!r) return;
    engine::Input& in = object().engine().input();
    const engine::Vec2 p = in.pointerPosition();
    // Only a press begins a drag, so a pointer slid in while held moves nothing; once begun, the
    // drag goes on outside the track.
    if (in.pointerDown() && pressedOn(p)) dragging_ = true;
    if (!dragging_) return;
    const float v = positionAt(p.x);
    show(v);
    // Not held counts as released too, so a missed pointer-up cannot leave the drag running.
    const bool released = in.pointerUp() || !in.pointerHeld();
    SoundVolumes::set(bus, v, released);
    if (!released) return;
    dragging_ = false;
    if (!previewClip.empty() && TraverseScreenScript::isMusic)
        if (auto* a = object().get<engine::AudioSource>()) a->playOneShot(previewClip);
}
