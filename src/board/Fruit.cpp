/*
 * Runs one tile: its look, its power, its bounce and its clearing. onFrame acts on the flags: it
 * updates the look, spawns effects and, for a tile with isDestroy set, fires the power, adds the
 * score and about 0.1 s later takes the tile off the shared FruitMap and lowers those above it.
 * Power1 to Power3 only flag other tiles, so each of those clears itself in its own onFrame, and a
 * flagged tile with a power sets off a chain.
 */
#include "board/Fruit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/PlayLayout.h"
#include "board/TilePower.h"
#include "board/fruitSpawn.h"
#include "levels/PlayReport.h"
#include "board/GlobalValues.h"
#include "board/Scores.h"
#include "platform/audio/AudioSource.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/physics/Collision.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteDisplay.h"
#include "session/TraverseScreenScript.h"

// Gives null both for a handle whose object is gone and for an object without a Fruit, so loops
// over FruitMap need just one check.
Fruit* Fruit::of(engine::ObjectRef obj) {
    engine::SceneObject* o = obj.get();
    return o ? o->get<Fruit>() : nullptr;
}

void Fruit::references(engine::RefVisitor& v) {
    v(FruitPowerEffect, ScoreEffects, soundeff, body_, picture_);
}

void Fruit::setShown(engine::ObjectRef o, bool on) {
    if (engine::SceneObject* s = o.get(); s && s->activeSelf() != on) s->setActive(on);
}

engine::SpriteDisplay* Fruit::picture() {
    // The lookup is done once, even if a component is absent. It fills body_ too, which is why
    // onFrame and onCollisionBegin call picture() before they use the body.
    if (!looked_) {
        body_ = object().get<engine::RigidBody>();
        picture_ = object().get<engine::SpriteDisplay>();
        looked_ = true;
    }
    return picture_.get();
}

void Fruit::onStart() {
    picture();
    if (FruitPower == TilePower::Frozen) setShown(FruitPowerEffect[TilePower::FrozenLookSlot], true);
    isSelected = false;
    isDestroy = false;
}

engine::Vec2 Fruit::drawnAt() const {
    // Until the first onFrame has recorded a position, the object's current one stands in.
    if (hasDrawnAt_) return drawnAt_;
    const engine::Vec3 p = object().position();
    return {p.x, p.y};
}

void Fruit::onFrame() {
    refreshIndex();
    // Tiles move only in the physics step, which is over for this frame: this is where it is drawn.
    const engine::Vec3 at = object().position();
    drawnAt_ = {at.x, at.y};
    hasDrawnAt_ = true;

    picture();
    // This sample of the vertical velocity sets the strength of the push in onCollisionBegin.
    if (body_) speed = body_->velocity().y;

    // Selected counts 2 and frozen 1, so a frozen selected tile has look 3. Comparing with the
    // look last applied limits the switching to frames where it changes, and InviRenderer, set by
    // DestroiFruit, stops it during the clearing.
    if (const int look = (isSelected ? 2 : 0) | (FruitPower == TilePower::Frozen ? 1 : 0);
        !InviRenderer && look != applied_.look) {
        if (isSelected) Selected();
        else UnSelected();
        applied_.look = look;
    }
    AddEffect(FruitPower);

    if (isDestroy) {
        // isDestroy stays set on the following frames; des keeps the power and the score from
        // counting again.
        if (!des) {
            if (const TilePower* p = TilePower::find(FruitPower)) {
                if (PlayRecord* r = PlayReport::current()) ++r->powersFired;
                p->fire(*this);
            }
            DestroiFruit();
            des = true;
        }
        // Time adds up from the first clearing frame: with frames of 0.016 s, rePosmap acts on the
        // seventh, at 0.112 s.
        cd += object().engine().clock().deltaTime;
        rePosmap();
        if (!d) wakeNextFrame();  // its place empties a moment into the clearing
    }
}

void Fruit::refreshIndex() {
    // A tile is listed once, when it is made, and the list only loses entries or gains them at its
    // end: its place can only move towards the front, so the search starts where it was last time.
    const auto& map = GlobalValues::FruitMap;
    const engine::ObjectRef me = object().ref();
    const int32_t n = int32_t(map.size());
    // Removals can leave index_ past the end, hence the clamp. An index_ of -1 skips the first
    // loop and makes the second search the whole list.
    const int32_t from = std::min(index_, n - 1);
    for (int32_t i = from; i >= 0; --i)
        if (map[size_t(i)] == me) {
            index_ = i;
            return;
        }
    for (int32_t i = std::max(from + 1, 0); i < n; ++i)
        if (map[size_t(i)] == me) {
            index_ = i;
            return;
        }
    // A tile that rePosmap has unlisted ends up here.
    index_ = -1;
}

void Fruit::Selected() {
    if (auto* sd = picture(); sd && sd->enabled()) sd->setEnabled(false);
    if (FruitPower != TilePower::Frozen) {
        setShown(FruitPowerEffect[TilePower::SelectedLookSlot], true);
    } else {
        setShown(FruitPowerEffect[TilePower::FrozenSelectedLookSlot], true);
        setShown(FruitPowerEffect[TilePower::FrozenLookSlot], false);
    }
}

void Fruit::UnSelected() {
    if (FruitPower == TilePower::Frozen) setShown(FruitPowerEffect[TilePower::FrozenLookSlot], true);
    if (auto* sd = picture(); sd && !sd->enabled()) sd->setEnabled(true);
    // Both selected looks are put out, so it does not matter which one was on.
    setShown(FruitPowerEffect[TilePower::SelectedLookSlot], false);
    setShown(FruitPowerEffect[TilePower::FrozenSelectedLookSlot], false);
}

void Fruit::DestroiFruit() {
    if (des) return;
    engine::Engine& eng = object().engine();
    // The delay must stay longer than the 0.1 s rePosmap waits for, or the object would be gone
    // before its cell is recorded and the tiles above are lowered.
    eng.destroy(&object(), 0.5f);
    InviRenderer = true;
    Scores::ScoreEffectSpawn(Score, object(), ScoreEffects, ScoreEffects.size() > 3 ? ScoreEffects[3] : engine::ObjectRef());
    GlobalValues::Score += Score;
    addsoundeffect(soundeff);
    // A negative Score cannot take the total below zero: 10 with a Score of -30 ends at 0. The
    // play record is written afterwards, so it gets the clamped total.
    if (GlobalValues::Score < 0) GlobalValues::Score = 0;
    if (PlayRecord* r = PlayReport::current()) r->score = GlobalValues::Score;
}

void Fruit::addsoundeffect(const std::vector<engine::ObjectRef>& sound) {
    if (!TraverseScreenScript::isMusic) return;
    const TilePower* p = TilePower::find(FruitPower);
    // A tile whose power has no TilePower row, or whose slot lies past the end of the list, clears
    // without this sound.
    if (!p || p->soundSlot >= sound.size()) return;
    if (engine::SceneObject* tmpl = sound[p->soundSlot].get()) playSound(*tmpl, positionMap.x);
}

void Fruit::playSound(engine::SceneObject& sound, float column) {
    // The copy starts playing as it is made, so the pan is set on the template it copies.
    if (auto* src = sound.get<engine::AudioSource>()) src->pan = PlayLayout::columnPan(column);
    engine::Engine& eng = sound.engine();
    eng.destroy(&eng.spawn(sound), 1.2f);
}

void Fruit::rePosmap() {
    if (cd < 0.1f || d) return;
    d = true;
    fruitSpawn::DestroyListPos.push_back(positionMap);
    const float myY = object().position().y;
    auto& map = GlobalValues::FruitMap;
    for (const auto& e : map) {
        Fruit* t = Fruit::of(e);
        if (!t || t->isDestroy) continue;
        // Tiles being cleared, this one included, keep their rows; the others at or above its
        // height drop by one. If rows 2 and 3 of a column clear, the tile in row 5 goes to 4 and
        // then to 3.
        if (t->positionMap.x == positionMap.x && t->object().position().y >= myY) t->positionMap.y -= 1;
    }
    // Erasing waits until the loop is done, since it would invalidate the iterators the loop uses.
    map.erase(std::remove(map.begin(), map.end(), object().ref()), map.end());
}

void Fruit::onCollisionBegin(const engine::Collision& c) {
    engine::SceneObject* other = c.otherObject();
    if (!other) return;
    picture();
    engine::RigidBody* body = body_.get();
    if (!body) return;
    // The push opposes the last sampled speed: a fall at -3 gives 60 upwards, which makes the tile
    // bounce.
    const engine::Vec2 push{0, -speed * 60.0f / 3.0f};
    if (other->name() == "root") body->addForce(push);
    if (other->name().find("fruit") != std::string::npos) body->addForce(push);
}

// Runs each frame, so both effects need a latch: spawn allows one power effect per tile, and
// UnFreeze is a request that is cleared once served.
void Fruit::AddEffect(int32_t power) {
    if (!spawn && TilePower::find(power)) {
        EffectSpawn(object(), FruitPower);
        spawn = true;
    }
    if (UnFreeze) {
        EffectSpawn(object(), TilePower::Frozen);
        UnFreeze = false;
    }
}

void Fruit::EffectSpawn(engine::SceneObject& obj, int32_t power) {
    const TilePower* row = TilePower::find(power);
    // For Frozen the effect is the thaw. A power without a row gets the list's size as its slot,
    // which the next line turns away.
    const size_t slot = power == TilePower::Frozen ? TilePower::ThawEffectSlot : row ? row->effectSlot : FruitPowerEffect.size();
    if (slot >= FruitPowerEffect.size()) return;
    engine::SceneObject* tmpl = FruitPowerEffect[slot].get();
    if (!tmpl) return;
    engine::Engine& eng = obj.engine();
    const engine::Vec3 p = obj.position();
    engine::SceneObject& copy = eng.spawn(*tmpl, {p.x, p.y, 0.003f}, tmpl->rotation());
    copy.setParent(&obj, true);
    // localScale is relative to the parent, so it is set after the copy has been attached to the
    // tile.
    copy.localScale = {1.23f, 1.23f, 1};
    if (auto* player = copy.get<engine::ClipPlayer>()) player->setEnabled(true);
    // The thaw effect goes after half a second; other effects stay attached to the tile.
    if (power == TilePower::Frozen) eng.destroy(&copy, 0.5f);
}

void Fruit::flagWhere(const std::function<bool(const Fruit&)>& pred) {
    for (const auto& e : GlobalValues::FruitMap)
        if (Fruit* t = Fruit::of(e); t && pred(*t)) {
            // Only the flag is set here. FruitMap stays unchanged during the walk, and the wake-up
            // lets the tile's own onFrame do the clearing.
            t->isDestroy = true;
            t->wakeNextFrame();
        }
}

void Fruit::Power1() {
    const engine::Vec2 c = positionMap;
    flagWhere([&](const Fruit& t) {
        // Distances below 2 cover a 3 by 3 block: around (3, 3) that is columns and rows 2 to 4,
        // and in the corner (0, 0) just four cells. Tiles with any power other than Plain are
        // spared.
        return std::fabs(t.positionMap.x - c.x) < 2 && std::fabs(t.positionMap.y - c.y) < 2 && t.FruitPower == TilePower::Plain;
    });
}

void Fruit::Power2() {
    const engine::Vec2 c = positionMap;
    // One draw decides between the whole column and the whole row; it is made before the walk so
    // that all tiles are judged by the same line.
    const bool column = engine::Random::range(0, 2) == 0;
    flagWhere([&](const Fruit& t) {
        const bool inLine = column ? t.positionMap.x == c.x : t.positionMap.y == c.y;
        return inLine && t.FruitPower == TilePower::Plain && !t.isDestroy;
    });
}

void Fruit::Power3() {
    const engine::Vec2 c = positionMap;
    flagWhere([&](const Fruit& t) {
        // The column is taken whatever its tiles' powers, so powers there fire in turn, while the
        // row loses only Plain tiles. This tile matches too, but des keeps it from firing twice.
        if (t.positionMap.x == c.x) return true;
        return t.positionMap.y == c.y && t.FruitPower == TilePower::Plain;
    });
}
