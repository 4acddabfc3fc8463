/*
 * Shows what a chain earns: a popup and star on each clearing tile, and for the chain as a whole a
 * sound, bonus points and a power tile. ScoreBonusSpawn reads GlobalValues::FruitSelect to place
 * the sound, so it needs to run before that list is emptied.
 */
#include "board/Scores.h"

#include "board/Fruit.h"
#include "board/PlayLayout.h"
#include "board/TilePower.h"
#include "board/GlobalValues.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteDisplay.h"
#include "session/TraverseScreenScript.h"

namespace {
// A slot past the end gives null like an empty handle, so callers skip missing art or sound.
engine::SceneObject* element(const std::vector<engine::ObjectRef>& v, size_t i) { return i < v.size() ? v[i].get() : nullptr; }
}  // namespace

void Scores::ScoreEffectSpawn(int32_t Scrore, engine::SceneObject& obj, const std::vector<engine::ObjectRef>& ObjAnimation,
                              engine::ObjectRef StarEffect) {
    // Any score other than 10 or 20 takes the first popup, so 0 looks the same as -5.
    const size_t pick = Scrore == 10 ? 1 : Scrore == 20 ? 2 : 0;
    if (auto* sd = obj.get<engine::SpriteDisplay>()) sd->setEnabled(false);
    engine::Engine& eng = obj.engine();
    // Removed before the popup and star are attached, so that the index counts only the children
    // the tile already had.
    if (engine::SceneObject* third = obj.child(2)) eng.destroy(third);
    if (engine::SceneObject* popup = element(ObjAnimation, pick)) {
        eng.spawn(*popup).setParent(&obj, true);
    }
    if (engine::SceneObject* star = StarEffect.get()) {
        eng.spawn(*star, obj.position(), obj.rotation()).setParent(&obj, true);
    }
}

void Scores::ScoreBonusSpawn(const std::vector<engine::ObjectRef>& ObjAnimation, int32_t temp,
                             const std::vector<engine::ObjectRef>& soundeff) {
    if (temp < 2) return;
    if (TraverseScreenScript::isMusic) {
        if (engine::SceneObject* s = element(soundeff, 1)) {
            // the chain's sound sits where the chain lies across the board
            float columns = 0;
            int tiles = 0;
            for (const auto& e : GlobalValues::FruitSelect)
                if (Fruit* f = Fruit::of(e)) columns += f->positionMap.x, ++tiles;
            // The mean column places the sound: tiles in columns 1, 2 and 3 give 2. With no tile
            // left to measure it falls back to (7 - 1) / 2 = 3, the middle column.
            Fruit::playSound(*s, tiles > 0 ? columns / float(tiles) : float(PlayLayout::columns - 1) / 2);
        }
    }
    // Chains of two to five tiles earn the sound alone.
    if (temp < 6) return;

    const bool big = temp >= 10;
    if (engine::SceneObject* fx = element(ObjAnimation, big ? 1 : 0)) {
        engine::Engine& eng = fx->engine();
        eng.destroy(&eng.spawn(*fx), 0.7f);
    }
    GlobalValues::Score += big ? 200 : 100;
    if (big) GlobalValues::isBonus = true;
    const int32_t power = TilePower::awardFor(temp);
    // The lowest award in the table is 6, the same as the limit above, so this return matters only
    // if the two drift apart.
    if (power == TilePower::Plain) return;

    // The draw may repeat, but only while some tile can take the power: with none, there is no winner to find.
    auto eligible = [](const Fruit* f) { return f && !f->isSelected && !f->isDestroy && f->FruitPower == TilePower::Plain; };
    const auto& map = GlobalValues::FruitMap;
    bool any = false;
    for (const auto& e : map) any = any || eligible(Fruit::of(e));
    if (!any) return;
    while (true) {
        Fruit* f = Fruit::of(map[size_t(engine::Random::range(0, int(map.size())))]);
        if (eligible(f)) {
            f->FruitPower = power;
            f->wakeNextFrame();  // its frame step puts the power's effect on
            return;
        }
    }
}
