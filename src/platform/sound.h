#pragma once
// Scene-side sound: audio sources and the process-wide cache of rendered clips.
#include "platform/AudioSource.h"
#include "platform/ClipCache.h"
