#pragma once
// A slider of the sound settings panel: press on its track or knob and drag to set one bus's volume. The device
// follows while dragging; the preference is written when the finger comes up, and the effects slider then
// plays its own sound at the new level.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/audio/Mixer.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"
#include "platform/ui/UiSlider.h"

class VolumeSlider : public engine::Cloneable<VolumeSlider, engine::Behaviour> {
public:
    engine::AudioBus bus = engine::AudioBus::Music;
    engine::Ref<engine::UiSlider> slider;  // on the track object; its rectangle takes the presses
    engine::ObjectRef knob;                // a UI child of the track that marks the position; optional
    float knobFrom = 0, knobTo = 0;        // its x in the track at 0 and at 1
    std::string previewClip;               // played on release, when sound is on; empty: none

    void onEnable() override;
    void onFrame() override;
    void references(engine::RefVisitor& v) override { v(slider, knob); }

    bool dragging() const { return dragging_; }

private:
    float positionAt(float x) const;
    bool pressedOn(engine::Vec2 p) const;  // on the track or on the knob
    void show(float v);
    bool dragging_ = false;
};
