/*
 * Loads the chosen level's parameters, resets the round when play starts, and turns a released
 * chain of tiles into clears and thaws. The parameters have to be loaded before the start step,
 * which copies LimitTime into Countdown. A chain grows through addFruit and is resolved by
 * DestroyFruit, which only sets fields on the tiles and wakes them; each tile carries out its own
 * clearing or thaw in its next frame step.
 */
#include "board/GlobalValues.h"

#include "board/Fruit.h"
#include "board/TilePower.h"
#include "levels/PlayReport.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "session/TraverseScreenScript.h"

void GlobalValues::setMapinf(int32_t lv) {
    if (!Maps) return;
    for (const auto& m : *Maps) {
        if (!m || m->Level != lv) continue;
        TargetScore = m->TargetScore;
        LimitTime = m->LimitTime;
        FruitCollect = m->Fruits;
        FreezeFruit = m->Freeze;
        TypePower1 = m->Power1;
        TypePower2 = m->Power2;
        TypePower3 = m->Power3;
        BestScore = m->HightScore;
        return;
    }
}

void GlobalValues::onCreate() { setMapinf(level); }

void GlobalValues::onStart() {
    Countdown = LimitTime;
    Score = 0;
    FruitSelect.clear();
    Lines.clear();
    isPause = false;
    isGameoverUI = false;
    isWinUI = false;
    cdstart = false;
    PlayRecord& r = PlayReport::begin(level, TargetScore);
    if (Maps)
        for (const auto& m : *Maps)
            if (m && m->Level == level) r.starsBefore = m->Stars;
}

bool GlobalValues::CheckFruitSelect(engine::ObjectRef objfruit) {
    Fruit* f = Fruit::of(objfruit);
    // An object that is no tile passes as well, so FruitSelect may hold handles that yield no
    // Fruit; the loops over it test each one.
    if (!f) return true;
    for (const auto& e : FruitSelect) {
        Fruit* s = Fruit::of(e);
        if (s && s->positionMap == f->positionMap) return false;
    }
    return true;
}

void GlobalValues::addFruit(engine::ObjectRef objfruit) {
    if (CheckFruitSelect(objfruit)) FruitSelect.push_back(objfruit);
}

void GlobalValues::SetScore(const std::vector<engine::ObjectRef>& listselect, engine::ObjectRef obj) {
    Fruit* f = Fruit::of(obj);
    if (!f) return;
    const size_t n = listselect.size();
    // The length is that of the whole chain, frozen tiles included: three plain and three frozen
    // tiles make six, so each plain one scores 20.
    f->Score = n == 2 ? -5 : (n >= 3 && n <= 5) ? 10 : n >= 6 ? 20 : 0;
}

void GlobalValues::DestroyFruit(engine::ObjectRef soundboli) {
    const size_t length = FruitSelect.size();
    int plain = 0;
    for (const auto& e : FruitSelect)
        if (Fruit* f = Fruit::of(e); f && f->FruitPower == TilePower::Plain) ++plain;

    // A pair clears only when both tiles are plain, while three or more clear in any mix. One
    // plain and one frozen tile give length 2 but plain 1, so they are merely deselected below.
    if ((plain >= 2 && length >= 2) || length >= 3) {
        int cleared = 0;
        for (const auto& e : FruitSelect) {
            Fruit* f = Fruit::of(e);
            if (!f) continue;
            if (f->FruitPower == TilePower::Frozen) {
                // A frozen tile is not flagged to clear: this chain costs it only its ice, and it
                // stays on the board as a plain tile.
                f->UnFreeze = true;
                f->FruitPower = TilePower::Plain;
                if (PlayRecord* r = PlayReport::current()) ++r->tilesThawed;
                f->isSelected = false;
                f->wakeNextFrame();  // its frame step thaws it
                if (TraverseScreenScript::isMusic && soundboli) Fruit::playSound(*soundboli.get(), f->positionMap.x);
            } else {
                SetScore(FruitSelect, e);
                f->isDestroy = true;
                f->wakeNextFrame();  // its frame step clears it
                ++cleared;
            }
        }
        // Counted here rather than by whoever moved the pointer, so a person's chains count like the
        // autoplayer's.
        if (PlayRecord* r = PlayReport::current(); r && cleared > 0) {
            ++r->chains;
            if (int(length) > r->longestChain) r->longestChain = int(length);
        }
    }

    if (length == 2) {
        if (Fruit* first = Fruit::of(FruitSelect[0])) {
            first->isSelected = false;
            if (Fruit* second = Fruit::of(FruitSelect[1])) second->isSelected = false;
        }
    } else if (length == 1) {
        if (Fruit* only = Fruit::of(FruitSelect[0])) only->isSelected = false;
    }
    // Emptied last, because the scores and the deselection above still read the chain's length and
    // tiles.
    FruitSelect.clear();
}

void GlobalValues::DestroyLines() {
    for (const auto& l : Lines)
        if (engine::SceneObject* line = l.get()) line->engine().destroy(line);
    Lines.clear();
}
