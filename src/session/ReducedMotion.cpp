/*
 * Decides whether motion is reduced and rewrites animation clips to match. pick() asks on() and,
 * if it says yes, passes the clip through still(); stillFading() starts from still() and then
 * writes its own alpha keys. Clips are taken and returned by value, so the edits land on a copy
 * unless the caller moves its clip in.
 */
#include "session/ReducedMotion.h"

#include <algorithm>

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/storage/Prefs.h"
#include "session/Settings.h"

namespace {

bool moves(engine::AnimProperty p) {
    using P = engine::AnimProperty;
    return p == P::PositionX || p == P::PositionY || p == P::PositionZ || p == P::ScaleX || p == P::ScaleY ||
           p == P::ScaleZ || p == P::Rotation;
}

}  // namespace

bool ReducedMotion::on(engine::Engine& e) {
    // -1 stands for no choice yet; like any value other than 0 or 1, it leaves the decision to the
    // settings.
    const int32_t stored = e.prefs().getInt(PlayerInfo::REDUCED_MOTION_KEY, -1);
    if (stored == 0 || stored == 1) return stored == 1;
    return e.state<Settings>().reducedMotion;
}

void ReducedMotion::choose(engine::Engine& e, bool reduced) {
    e.prefs().setInt(PlayerInfo::REDUCED_MOTION_KEY, reduced ? 1 : 0);
    e.prefs().flush();
}

engine::AnimationClip ReducedMotion::still(engine::AnimationClip clip, float restTime) {
    for (engine::AnimationTrack& t : clip.tracks) {
        if (!moves(t.property)) continue;
        // Sampled before the keys are replaced, since the pose is computed from them.
        const float rest = t.evaluate(restTime);
        t.keys = {{0, rest}};
    }
    return clip;
}

engine::AnimationClip ReducedMotion::stillFading(engine::AnimationClip clip, float restTime, engine::AnimProperty alpha,
                                                 float fadeIn, float fadeOut) {
    clip = still(std::move(clip), restTime);
    engine::AnimationTrack& a = clip.track(alpha);
    a.keys.clear();
    a.key(0, fadeIn > 0 ? 0.f : 1.f);
    if (fadeIn > 0) a.key(std::min(fadeIn, clip.length), 1);
    if (fadeOut > 0) {
        // With length 2, fadeIn 0.3 and fadeOut 0.5, alpha is 0 at 0, 1 at 0.3, 1 at 1.5 and 0 at
        // 2. max() keeps the fade-out from starting before the fade-in has ended.
        a.key(std::max(clip.length - fadeOut, fadeIn), 1);
        a.key(clip.length, 0);
    }
    return clip;
}

engine::AnimationClip ReducedMotion::pick(engine::Engine& e, engine::AnimationClip clip, float restTime) {
    return on(e) ? still(std::move(clip), restTime) : std::move(clip);
}
