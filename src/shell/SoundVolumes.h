#pragma once
// The music and effects volumes of the sound settings panel: slider positions 0..1 kept in the preferences
// and applied to the audio device's buses. The sound switch is separate and still silences both.
#include "platform/audio/Mixer.h"

class SoundVolumes {
public:
    static constexpr float kDefault = 1.0f;

    // The stored slider position, kDefault when none is stored (or the stored one is out of range).
    static float get(engine::AudioBus bus);
    // Moves the slider: the device follows at once; `store` also writes the preference.
    static void set(engine::AudioBus bus, float position, bool store = true);
    // Brings the current audio device to the stored positions (at start-up).
    static void apply();
    // The gain for a slider position: squared, so the slider's middle sounds about half as loud.
    static float gainFor(float position);
};
