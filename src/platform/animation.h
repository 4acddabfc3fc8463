#pragma once
// Keyframed clips and the clip player that runs them, with events calling behaviour methods by name.
#include "platform/AnimationClip.h"
#include "platform/ClipPlayer.h"
