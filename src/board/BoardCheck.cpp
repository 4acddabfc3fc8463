/*
 * Answers questions about the 49 tiles by reading GlobalValues::FruitMap, without changing the
 * board. The two rest checks share one template and differ only in the test each body must pass,
 * while the consistency check groups the tiles by column and compares their rows with their real
 * heights. A handle with no tile behind it fails these checks, but the cell lookup merely passes
 * over it.
 */
#include "board/BoardCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "board/Fruit.h"
#include "board/fruitSpawn.h"
#include "board/GlobalValues.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"

namespace {

// All 49 tiles listed, no clearing or refill pending, and every tile's body passing `atRest`.
template <class AtRest>
bool wholeBoard(AtRest atRest) {
    const auto& map = GlobalValues::FruitMap;
    // Fruit::rePosmap adds a cell to DestroyListPos for each tile it unlists, so the count alone
    // does not tell whether the board is complete.
    if (map.size() != 49 || !fruitSpawn::DestroyListPos.empty()) return false;
    for (const auto& e : map) {
        Fruit* f = Fruit::of(e);
        // A tile being cleared stays listed for about its first 0.1 s, so it has to be caught by
        // its flag.
        if (!f || f->isDestroy) return false;
        auto* body = f->object().get<engine::RigidBody>();
        if (!body || !body->hasBody() || !atRest(*body)) return false;
    }
    return true;
}

}  // namespace

bool BoardCheck::settled() {
    // Resting means asleep: the physics only lets a body sleep after it has been still for a while, so a
    // tile at the top of its bounce does not count as settled.
    return wholeBoard([](const engine::RigidBody& b) { return !b.isAwake(); });
}

bool BoardCheck::stillToTheEye(float speed) {
    return wholeBoard([speed](const engine::RigidBody& b) {
        const engine::Vec2 v = b.velocity();
        // Squares are compared, which spares a square root: at a limit of 0.5, a velocity of (0.3,
        // 0.3) gives 0.18 against 0.25 and passes.
        return v.x * v.x + v.y * v.y <= speed * speed;
    });
}

std::string BoardCheck::fault() {
    const auto& map = GlobalValues::FruitMap;
    if (map.size() != 49) return "FruitMap lists " + std::to_string(map.size()) + " tiles";
    std::array<std::vector<const Fruit*>, 7> columns;
    for (const auto& e : map) {
        const Fruit* f = Fruit::of(e);
        if (!f) return "FruitMap lists a destroyed tile";
        const int c = int(f->positionMap.x);
        // The last test rejects fractions: 2.5 is cut to 2, which differs from 2.5, and -0.5 is
        // cut to 0 and caught the same way.
        if (c < 0 || c > 6 || float(c) != f->positionMap.x) return "a tile sits in column " + std::to_string(f->positionMap.x);
        columns[size_t(c)].push_back(f);
    }
    for (size_t c = 0; c < 7; ++c) {
        auto& col = columns[c];
        if (col.size() != 7) return "column " + std::to_string(c) + " holds " + std::to_string(col.size()) + " tiles";
        // Sorted from the bottom up, so that index r is the row the tile ought to have.
        std::sort(col.begin(), col.end(), [](const Fruit* a, const Fruit* b) { return a->object().position().y < b->object().position().y; });
        for (size_t r = 0; r < 7; ++r) {
            if (col[r]->positionMap.y != float(r))
                return "column " + std::to_string(c) + ": the tile at height " + std::to_string(r) + " has row " +
                       std::to_string(col[r]->positionMap.y);
            if (r > 0) {
                const float gap = col[r]->object().position().y - col[r - 1]->object().position().y;
                // Neighbours must lie 0.6 to 0.72 apart: heights 1.0 and 1.8 report a gap, 1.0 and
                // 1.5 an overlap.
                if (gap > 0.72f) return "column " + std::to_string(c) + ": a gap of " + std::to_string(gap) + " above row " + std::to_string(r - 1);
                if (gap < 0.6f) return "column " + std::to_string(c) + ": rows " + std::to_string(r - 1) + " and " + std::to_string(r) +
                                       " overlap (" + std::to_string(gap) + " apart)";
            }
        }
    }
    return {};
}

engine::ObjectRef BoardCheck::tileAt(int column, int row) {
    for (const auto& e : GlobalValues::FruitMap)
        if (Fruit* f = Fruit::of(e); f && f->positionMap.x == float(column) && f->positionMap.y == float(row)) return e;
    return {};
}
