/*
 * Holds the table of powers and the lookups over it; each row's fire passes the tile to the Fruit
 * method that flags the tiles to clear.
 */
#include "board/TilePower.h"

#include "board/Fruit.h"

namespace {
constexpr TilePower kPowers[] = {
    {.power = TilePower::Block, .effectSlot = 3, .soundSlot = 0, .awardChain = 6, .fire = [](Fruit& f) { f.Power1(); }},
    {.power = TilePower::Line, .effectSlot = 4, .soundSlot = 1, .awardChain = 10, .fire = [](Fruit& f) { f.Power2(); }},
    {.power = TilePower::Cross, .effectSlot = 5, .soundSlot = 2, .awardChain = 15, .fire = [](Fruit& f) { f.Power3(); }},
};
}  // namespace

std::span<const TilePower> TilePower::all() { return kPowers; }

const TilePower* TilePower::find(int32_t power) {
    for (const TilePower& p : kPowers)
        if (p.power == power) return &p;
    return nullptr;
}

int32_t TilePower::awardFor(int32_t length) {
    const TilePower* best = nullptr;
    // A chain of 12 reaches 6 and 10 but not 15, so it awards Line; a chain of 5 reaches no row
    // and gives Plain.
    for (const TilePower& p : kPowers)
        if (length >= p.awardChain && (!best || p.awardChain > best->awardChain)) best = &p;
    return best ? best->power : Plain;
}
