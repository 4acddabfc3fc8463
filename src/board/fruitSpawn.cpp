#include "board/fruitSpawn.h"

#include <algorithm>
#include <string>

#include "board/Fruit.h"
#include "board/TilePower.h"
#include "levels/PlayerInfo.h"
#include "board/GlobalValues.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/Log.h"

namespace {
// Spawned tiles go at least this far above the highest tile still in their column, so a refill never
// lands inside (or below) a tile that is still falling there.
constexpr float kRefillStep = 1.3f;
}  // namespace

void fruitSpawn::setThemes(std::vector<themes> t, engine::SpriteDisplay* background, engine::SpriteDisplay* foreground) {
    // Has to happen before onCreate, which reads the themes once and leaves the picture names
    // empty when there are none.
    themeData = std::move(t);
    gameBackground = background;
    gameForeground = foreground;
}

void fruitSpawn::onCreate() {
    if (themeData.empty()) return;
    // A stored theme number of 9 with three themes picks index 2, and a negative one picks 0. The
    // empty check above keeps the upper bound from becoming -1.
    const size_t at = size_t(std::clamp<int32_t>(PlayerInfo::currLoadedtheme, 0, int32_t(themeData.size()) - 1));
    const themes& t = themeData[at];
    if (auto* bg = gameBackground.get()) bg->image = t.themeBackground;
    if (auto* fg = gameForeground.get()) fg->image = t.themeForeground;
    for (size_t i = 0; i < 7; ++i) {
        fruitsSpriteShawdow[i] = i < t.themeSpriteShadow.size() ? t.themeSpriteShadow[i] : std::string();
        // With fewer than two outlined pictures every kind uses its plain one; in a longer list
        // that ends early, just the kinds beyond its end do.
        fruitsSpriteStrocke[i] = t.themeSpriteStroke.size() >= 2 && i < t.themeSpriteStroke.size() ? t.themeSpriteStroke[i]
                                                                                                   : fruitsSpriteShawdow[i];
    }
}

int32_t fruitSpawn::kindDraw(engine::SceneObject& tmpl) {
    // This is a slot in FruitCollect, not a kind, and it is also what the method returns. The kind
    // goes into the template's type.
    const int32_t s = engine::Random::range(0, 5);
    const auto& kinds = GlobalValues::FruitCollect;
    // A slot beyond the list gives kind 1. The fold below turns 8 into 1 and 0 into 7.
    int32_t k = size_t(s) < kinds.size() ? kinds[size_t(s)] : 1;
    // A kind outside 1..7 (the fallback kinds hold an 8) has no pictures; fold it onto the seven we have.
    if (k < 1 || k > 7) k = ((k - 1) % 7 + 7) % 7 + 1;
    const std::string& plain = fruitsSpriteShawdow[size_t(k - 1)];
    const std::string& outlined = fruitsSpriteStrocke[size_t(k - 1)];
    if (auto* sd = tmpl.get<engine::SpriteDisplay>()) sd->image = plain;
    // Here the picture sits on the first child, whereas "select" carries its own.
    if (engine::SceneObject* frozenSel = tmpl.findChild("bingdongselected"))
        if (engine::SceneObject* first = frozenSel->child(0))
            if (auto* sd = first->get<engine::SpriteDisplay>()) sd->image = outlined;
    if (engine::SceneObject* sel = tmpl.findChild("select"))
        if (auto* sd = sel->get<engine::SpriteDisplay>()) sd->image = outlined;
    if (auto* f = tmpl.get<Fruit>()) f->type = k;
    return s;
}

void fruitSpawn::onStart() {
    // The list is shared and not owned by this object, so handles of an earlier board must go
    // before new tiles are appended.
    GlobalValues::FruitMap.clear();
    // Cells queued by a board that was unloaded before it refilled them belong to no tile of this board.
    DestroyListPos.clear();
    engine::SceneObject* tmpl = fruits.get();
    engine::SceneObject* parent = screenscale.get();
    if (!tmpl) return;
    engine::Engine& eng = object().engine();
    // Columns run outside and rows inside, so column 2, row 3 is entry 17 of FruitMap. Row 0
    // starts at height 6.5 and row 6 at 11.9.
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            temp = kindDraw(*tmpl);
            engine::Log::line("temp is: " + std::to_string(temp));
            if (auto* f = tmpl->get<Fruit>()) {
                f->fruitID = j;
                f->positionMap = {float(i), float(j)};
                f->FruitPower = TilePower::Plain;
            }
            engine::SceneObject& copy = eng.spawn(*tmpl);
            if (parent) copy.setParent(parent, true);
            copy.localPosition = {localposx[size_t(i)], 6.5f + 0.9f * float(j), -1.0f};
            GlobalValues::FruitMap.push_back(copy.ref());
            ++id;
        }
    }
    // These need the finished grid. Each call takes tiles that are still plain, so marks do not
    // overlap and earlier calls have first pick: after 45 frozen tiles at most 4 others can be
    // marked.
    addEffect(GlobalValues::FreezeFruit, TilePower::Frozen);
    addEffect(GlobalValues::TypePower1, TilePower::Block);
    addEffect(GlobalValues::TypePower2, TilePower::Line);
    addEffect(GlobalValues::TypePower3, TilePower::Cross);
}

void fruitSpawn::addEffect(int32_t c, int32_t power) {
    const auto& map = GlobalValues::FruitMap;
    const size_t bound = std::min<size_t>(49, map.size());
    auto plainAt = [&](size_t r) {
        Fruit* f = Fruit::of(map[r]);
        return f && f->FruitPower == TilePower::Plain;
    };
    for (int32_t n = 0; n < c; ++n) {
        // The draw only repeats while a plain tile is left to find; counts beyond the grid mark what there is.
        bool any = false;
        for (size_t r = 0; r < bound && !any; ++r) any = plainAt(r);
        if (!any) return;
        size_t r;
        do r = size_t(engine::Random::range(0, 49));
        while (r >= bound || !plainAt(r));
        Fruit* f = Fruit::of(map[r]);
        f->FruitPower = power;
        f->wakeNextFrame();  // its frame step puts the power's effect on
    }
}

void fruitSpawn::onFrame() {
    count = int32_t(DestroyListPos.size());
    if (count < 1) posy.fill(0);
    else isSpawn = false;
    checkSpawn();
    // One new tile a frame while cleared places wait (a tile's clearing draws the frame that finds
    // the first), and one frame more to put the counts back.
    if (count > 0) wakeNextFrame();
}

void fruitSpawn::checkSpawn() {
    if (isSpawn) return;
    engine::SceneObject* tmpl = fruits.get();
    if (!tmpl || DestroyListPos.empty()) {
        isSpawn = true;
        return;
    }
    const engine::Vec2 p = DestroyListPos.front();
    // Runs before posy is raised, so the first refill of a column is placed with a count of 0 and
    // the second with 1.
    FruitSpawn(*tmpl, p);
    const int c = std::clamp(int(p.x), 0, 6);
    posy[size_t(c)] += 1;
    DestroyListPos.erase(DestroyListPos.begin());
    isSpawn = true;
}

void fruitSpawn::FruitSpawn(engine::SceneObject& objSpawn, engine::Vec2 posMap) {
    kindDraw(objSpawn);
    int n = 0;
    float top = -1e9f;
    engine::SceneObject* parent = screenscale.get();
    for (const auto& e : GlobalValues::FruitMap) {
        Fruit* t = Fruit::of(e);
        if (!t || t->positionMap.x != posMap.x) continue;
        // The number of tiles left in the column becomes the new tile's row; the row in posMap is
        // not used. With two of seven gone, the refills get rows 5 and 6.
        ++n;
        const float wy = t->object().position().y;
        const float sy = parent && parent->lossyScale().y != 0 ? parent->lossyScale().y : 1.0f;
        // Measured in the board parent's space, because the result goes into localPosition. With
        // the parent at height 1 and scale 2, a world height of 7 becomes 3.
        top = std::max(top, parent ? (wy - parent->position().y) / sy : wy);
    }
    if (auto* f = objSpawn.get<Fruit>()) f->positionMap = {posMap.x, float(n)};
    const int c = std::clamp(int(posMap.x), 0, 6);
    engine::Engine& eng = object().engine();
    const float z = objSpawn.position().z;
    engine::SceneObject& copy = eng.spawn(objSpawn);
    if (parent) copy.setParent(parent, true);
    copy.localScale = {1, 1, 1};
    // With one refill already made and the highest tile at 4, this is the larger of 7.8 and 5.3;
    // with the highest at 7.8 it becomes 9.1.
    const float y = std::max(6.5f + kRefillStep * float(posy[size_t(c)]), top + kRefillStep);
    copy.localPosition = {localposx[size_t(c)], y, z};
    if (auto* f = copy.get<Fruit>()) f->FruitPower = TilePower::Plain;
    // Appended at the end, which Fruit::refreshIndex relies on when it searches from a tile's last
    // place.
    GlobalValues::FruitMap.push_back(copy.ref());
}

int32_t fruitSpawn::MinPos(const std::vector<engine::Vec2>& listdes) {
    if (listdes.empty()) return -1;
    engine::Vec2 m = listdes[0];
    for (const auto& e : listdes)
        if (m.y > e.y) m = e;
    for (size_t i = 0; i < listdes.size(); ++i)
        if (listdes[i] == m) return int32_t(i);
    return -1;
}
