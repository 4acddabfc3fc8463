#pragma once
// Sound output: the mixer device, its voices and the record of what was played; clips come from Synth.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/PcmClip.h"
#include "platform/audio/Synth.h"
