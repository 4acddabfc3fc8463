/*
 * Keeps slider positions in the preferences and turns them into bus gains on the audio device.
 * Positions are what is stored; the squared gain is worked out only when the device is set.
 */
#include "shell/SoundVolumes.h"

#include <algorithm>
#include <cmath>

#include "levels/PlayerInfo.h"
#include "platform/audio/AudioDevice.h"
#include "platform/storage/Prefs.h"

namespace {

std::string_view keyFor(engine::AudioBus bus) {
    return bus == engine::AudioBus::Music ? PlayerInfo::MUSIC_VOLUME_KEY : PlayerInfo::EFFECTS_VOLUME_KEY;
}

}  // namespace

float SoundVolumes::gainFor(float position) {
    // A position of 0.5 gives a gain of 0.25.
    const float p = std::clamp(position, 0.f, 1.f);
    return p * p;
}

float SoundVolumes::get(engine::AudioBus bus) {
    const float v = engine::Prefs::current().getFloat(keyFor(bus), kDefault);
    return std::isfinite(v) && v >= 0 && v <= 1 ? v : kDefault;
}

void SoundVolumes::set(engine::AudioBus bus, float position, bool store) {
    // Clamping would let NaN through, so non-finite positions become the default first.
    const float p = std::isfinite(position) ? std::clamp(position, 0.f, 1.f) : kDefault;
    // Without a device the position can still be stored, for a later apply to use.
    if (engine::AudioDevice* d = engine::AudioDevice::current()) d->setBusVolume(bus, gainFor(p));
    if (store) engine::Prefs::current().setFloat(keyFor(bus), p);
}

void SoundVolumes::apply() {
    // Nothing is stored here, so applying leaves the preferences as they were.
    for (engine::AudioBus bus : {engine::AudioBus::Music, engine::AudioBus::Effects}) set(bus, get(bus), false);
}
