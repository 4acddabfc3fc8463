#pragma once
#include <string>

#include "platform/core/Routine.h"

namespace engine {
class AudioSource;
}

// The click-then-load step of every button that changes scene: with sound on, the click clip plays
// and the load waits for its length; with sound off the wait is 0 s, so the load still comes on a
// later frame. `click` may be null (no click sound in that scene).
engine::Routine PlayAudioClipAndLoadLevel(engine::AudioSource* click, std::string levelName);

// Plays the click over other sounds when sound is on; returns how long to wait for it (0 when silent).
float playClick(engine::AudioSource* click);
