#pragma once
// The shared state of the level being played. Every field is static, so the chosen level and the level list
// travel from the level screens into the play scene, and the play scene's parts share score, chain and flags.
#include <cstdint>
#include <memory>
#include <vector>

#include "levels/Map.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/ProcessState.h"

namespace engine {
class SceneObject;
}

class GlobalValues : public engine::Cloneable<GlobalValues, engine::Behaviour> {
public:
    static inline int32_t FreezeFruit = 0;
    static inline int32_t TypePower1 = 0;
    static inline int32_t TypePower2 = 0;
    static inline int32_t TypePower3 = 0;
    static inline std::vector<int32_t> FruitCollect{1, 2, 3, 4, 8};
    static inline float LimitTime = 0;
    static inline int32_t level = 1;
    static inline int32_t TargetScore = 0;
    static inline int32_t Score = 0;
    static inline int32_t BestScore = 0;
    static inline int32_t Stars = 0;
    static inline std::shared_ptr<MapList> Maps;
    static inline bool isMusic = false;
    static inline std::vector<engine::ObjectRef> FruitMap;
    static inline std::vector<engine::ObjectRef> FruitSelect;
    static inline std::vector<engine::ObjectRef> Lines;
    static inline bool isBonus = false;
    static inline bool isPause = false;
    static inline bool isGameoverUI = false;
    static inline bool isWinUI = false;
    static inline float Countdown = 0;
    static inline bool isgameover = false;
    static inline bool cdstart = false;
    static inline float advertshowtime = 120.0f;

    // Copies the parameters of the first record of `Maps` whose Level is `lv`; nothing when there is none.
    static void setMapinf(int32_t lv);

    // True when no chain tile occupies the cell of `objfruit`.
    static bool CheckFruitSelect(engine::ObjectRef objfruit);
    static void addFruit(engine::ObjectRef objfruit);
    // The tile score of `obj` from the length of the chain `listselect`.
    static void SetScore(const std::vector<engine::ObjectRef>& listselect, engine::ObjectRef obj);
    // Clears the chain in FruitSelect once a drag has ended; `soundboli` is the thaw sound template.
    static void DestroyFruit(engine::ObjectRef soundboli);
    static void DestroyLines();

    void onCreate() override;
    void onStart() override;

private:
    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(GlobalValues::FreezeFruit),
        PLUMTANGLE_KEPT(GlobalValues::TypePower1), PLUMTANGLE_KEPT(GlobalValues::TypePower2),
        PLUMTANGLE_KEPT(GlobalValues::TypePower3), PLUMTANGLE_KEPT(GlobalValues::FruitCollect),
        PLUMTANGLE_KEPT(GlobalValues::LimitTime), PLUMTANGLE_KEPT(GlobalValues::level),
        PLUMTANGLE_KEPT(GlobalValues::TargetScore), PLUMTANGLE_KEPT(GlobalValues::Score),
        PLUMTANGLE_KEPT(GlobalValues::BestScore), PLUMTANGLE_KEPT(GlobalValues::Stars),
        PLUMTANGLE_KEPT(GlobalValues::Maps), PLUMTANGLE_KEPT(GlobalValues::isMusic),
        PLUMTANGLE_KEPT(GlobalValues::FruitMap), PLUMTANGLE_KEPT(GlobalValues::FruitSelect),
        PLUMTANGLE_KEPT(GlobalValues::Lines), PLUMTANGLE_KEPT(GlobalValues::isBonus),
        PLUMTANGLE_KEPT(GlobalValues::isPause), PLUMTANGLE_KEPT(GlobalValues::isGameoverUI),
        PLUMTANGLE_KEPT(GlobalValues::isWinUI), PLUMTANGLE_KEPT(GlobalValues::Countdown),
        PLUMTANGLE_KEPT(GlobalValues::isgameover), PLUMTANGLE_KEPT(GlobalValues::cdstart),
        PLUMTANGLE_KEPT(GlobalValues::advertshowtime)};
};
