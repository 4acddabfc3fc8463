#pragma once
// Scene-side sound: audio sources and the process-wide cache of rendered clips.
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipCache.h"
