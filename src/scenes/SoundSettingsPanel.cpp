#include "scenes/SoundSettingsPanel.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/FrontEndUi.h"
#include "shell/VolumeSlider.h"

using namespace engine;
using namespace frontui;

namespace {

void volumeRow(Engine& e, SceneObject& panel, const char* name, const char* caption, float y, AudioBus bus,
               const char* preview) {
    label(e, &panel, std::string(name) + "Label", caption, textstyle::kSettingLabel, {0.5f, 0}, {0, y}, {380, 40}).bold = true;
    SceneObject& track = picture(e, &panel, std::string(name) + "Slider", "timebar_frame", {0.5f, 0}, {0, y + 56},
                                 {380, 52});
    SceneObject& fill = picture(e, &track, "Fill", "timebar_fill", {0.5f, 0.5f}, {0, 0}, {356, 32});
    auto& img = *fill.get<UiImage>();
    img.color = kGold;
    img.style.fillMethod = ImageStyle::FillMethod::Horizontal;
    img.style.fillOrigin = ImageStyle::Left;
    img.raycastTarget = false;
    auto& slider = track.add<UiSlider>();
    slider.fillImage = &img;
    SceneObject& knob = picture(e, &track, "Knob", "disc", {0, 0.5f}, {12, 0}, {50, 50});
    knob.get<UiImage>()->raycastTarget = false;
    knob.get<UiImage>()->color = kInk;
    auto& volume = track.add<VolumeSlider>();
    volume.bus = bus;
    volume.slider = &slider;
    volume.knob = knob.ref();
    volume.knobFrom = 12;
    volume.knobTo = 368;
    if (preview) {
        track.add<AudioSource>();
        volume.previewClip = preview;
    }
}

}  // namespace

SceneObject& buildSoundSettingsPanel(Engine& e, SceneObject* parent) {
    SceneObject& panel = dialog(e, parent, "SoundSettings", "Sound", {470, 400}, {0, 0});
    SceneObject& screen = *panel.parent();
    volumeRow(e, panel, "Music", "Music", 110, AudioBus::Music, nullptr);
    volumeRow(e, panel, "Effects", "Effects", 250, AudioBus::Effects, "star");
    SceneObject& close = roundButton(e, &panel, "CloseButton", "icon_close", {1, 0}, {-20, 20}, 76, {}, "");
    close.get<UiButton>()->cancel = true;
    close.get<UiButton>()->onClick = [screenRef = screen.ref()] {
        if (auto* s = screenRef.get()) s->setActive(false);
    };
    screen.setActive(false);
    return screen;
}
