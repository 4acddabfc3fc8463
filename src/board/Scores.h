#pragma once
// The visible rewards of a chain: each clearing tile's popup, and the bonus a long chain earns on release.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"

namespace engine {
class SceneObject;
}

class Scores : public engine::Cloneable<Scores, engine::Behaviour> {
public:
    // Hides the clearing tile `obj` and hangs the popup for `Scrore` and the star effect under it.
    static void ScoreEffectSpawn(int32_t Scrore, engine::SceneObject& obj, const std::vector<engine::ObjectRef>& ObjAnimation,
                                 engine::ObjectRef StarEffect);
    // Chain sound, bonus effect, bonus points and a new power tile for a released chain of `temp` tiles.
    static void ScoreBonusSpawn(const std::vector<engine::ObjectRef>& ObjAnimation, int32_t temp,
                                const std::vector<engine::ObjectRef>& soundeff);
};
