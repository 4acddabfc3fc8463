#pragma once
// Sound output: the mixer device, its voices and the record of what was played; clips come from Synth.
#include "platform/AudioDevice.h"
#include "platform/PcmClip.h"
#include "platform/Synth.h"
