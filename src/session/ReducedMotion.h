#pragma once
// Whether the pictures hold still: with reduced motion on, shakes, pulses, flying popups and sudden
// flashes become fades or stand still. Only looks follow it; every rule keeps its timing.
//
// The player's switch in the sound settings dialog is kept in the preferences (REDUCED_MOTION_KEY,
// 1 or 0); until the player has used it, the settings file's `reducedMotion` decides (the browser
// page sets it from the device's own reduced-motion wish).
#include "platform/animation/AnimationClip.h"

namespace engine {
class Engine;
}

class ReducedMotion {
public:
    static bool on(engine::Engine& e);
    // The player's switch: kept, and followed by whatever starts moving from now on.
    static void choose(engine::Engine& e, bool reduced);

    // `clip` with its movement taken out: every position, scale and turn holds the pose it has at
    // `restTime`, while fades, fills and events stay as they are. `fadeIn` and `fadeOut` (seconds,
    // 0 for none) give a clip that only moved an alpha track on `alpha`, so it still comes and goes.
    static engine::AnimationClip still(engine::AnimationClip clip, float restTime);
    static engine::AnimationClip stillFading(engine::AnimationClip clip, float restTime, engine::AnimProperty alpha,
                                             float fadeIn, float fadeOut);
    // The clip to play: `clip` itself, or its still form when reduced motion is on.
    static engine::AnimationClip pick(engine::Engine& e, engine::AnimationClip clip, float restTime);
};
