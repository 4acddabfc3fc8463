#pragma once
// Keyframed clips and the clip player that runs them, with events calling behaviour methods by name.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
