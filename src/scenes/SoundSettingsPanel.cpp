/*
 * Builds a hidden dialog with two volume rows and a reduced-motion switch, stacked at fixed
 * heights below the panel's top. In each volume row a UiSlider gets the fill image, and a
 * VolumeSlider on the same track ties that slider and the knob to one audio bus. The motion
 * buttons pass the choice to ReducedMotion, then redraw themselves from what it reports.
 */
#include "scenes/SoundSettingsPanel.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "session/ReducedMotion.h"
#include "shell/VolumeSlider.h"

using namespace engine;
using namespace palette;

namespace {

void volumeRow(Engine& e, SceneObject& panel, const char* name, const char* caption, float y, AudioBus bus,
               const char* preview) {
    UiBuilder ui{e};
    ui.label(&panel, std::string(name) + "Label", caption, textstyle::kSettingLabel, {0.5f, 0}, {0, y},
             {380, 40}).bold = true;
    SceneObject& track = ui.image(&panel, std::string(name) + "Slider", "timebar_frame", {0.5f, 0}, {0, y + 56},
                                  {380, 52});
    SceneObject& fill = ui.image(&track, "Fill", "timebar_fill", {0.5f, 0.5f}, {0, 0}, {356, 32});
    auto& img = *fill.get<UiImage>();
    img.color = kGold;
    img.style.fillMethod = ImageStyle::FillMethod::Horizontal;
    img.style.fillOrigin = ImageStyle::Left;
    // Fill and knob lie over the track, which holds the slider; taking them out of raycasts lets
    // presses on them reach it.
    img.raycastTarget = false;
    auto& slider = track.add<UiSlider>();
    slider.fillImage = &img;
    SceneObject& knob = ui.image(&track, "Knob", "disc", {0, 0.5f}, {12, 0}, {50, 50});
    knob.get<UiImage>()->raycastTarget = false;
    knob.get<UiImage>()->color = kInk;
    auto& volume = track.add<VolumeSlider>();
    volume.bus = bus;
    volume.slider = &slider;
    volume.knob = knob.ref();
    // The knob's range follows the fill: 356 centred in a 380 wide track leaves 12 at each side,
    // so it runs from 12 to 12 + 356 = 368.
    volume.knobFrom = 12;
    volume.knobTo = 368;
    // A null preview, as for the music row, leaves the track without a source or preview clip.
    if (preview) {
        track.add<AudioSource>();
        volume.previewClip = preview;
    }
}

// The reduced-motion switch: its caption over an Off and an On button, the one in force green.
void motionRow(Engine& e, SceneObject& panel, float y) {
    UiBuilder ui{e};
    ui.label(&panel, "MotionLabel", "Reduced motion", textstyle::kSettingLabel, {0.5f, 0}, {0, y},
             {380, 40}).bold = true;
    // Shared because the click handlers outlive this function. The first handler copies mark while
    // the list holds one button, yet still recolours both, since the copies point to the same
    // list.
    auto buttons = std::make_shared<std::vector<std::pair<ObjectRef, bool>>>();
    auto mark = [&e, buttons] {
        const bool on = ReducedMotion::on(e);
        for (const auto& [ref, value] : *buttons)
            if (SceneObject* o = ref.get())
                if (auto* img = o->get<UiImage>()) img->image = value == on ? "button_wide_green" : "button_wide";
    };
    for (const bool value : {false, true}) {
        SceneObject& b = ui.button(&panel, value ? "MotionOnButton" : "MotionOffButton", value ? "On" : "Off",
                                   "button_wide", {0.5f, 0}, {value ? 96.f : -96.f, y + 62}, {180, 64}, {});
        buttons->push_back({b.ref(), value});
        b.get<UiButton>()->onClick = [&e, value, mark] {
            ReducedMotion::choose(e, value);
            mark();
        };
    }
    // Runs once both buttons are listed, so the stored state shows before any click.
    mark();
}

}  // namespace

SceneObject& buildSoundSettingsPanel(Engine& e, SceneObject* parent) {
    UiBuilder ui{e};
    SceneObject& panel = ui.dialog(parent, "SoundSettings", "Sound", {490, 536}, {0, 0});
    SceneObject& screen = *panel.parent();
    volumeRow(e, panel, "Music", "Music", 110, AudioBus::Music, nullptr);
    volumeRow(e, panel, "Effects", "Effects", 250, AudioBus::Effects, "star");
    motionRow(e, panel, 390);
    ui.closeButton(panel);
    screen.setActive(false);
    return screen;
}
