/*
 * Holds the table of powers and looks rows up by mark or by chain length. Slots follow a row's
 * position, so reordering the rows also changes which effect and sound each power uses.
 */
#include "board/TilePower.h"

#include "board/Fruit.h"

#include <array>

namespace {

// Gives each row its effect and sound slots from its place in the table.
template <size_t N>
constexpr std::array<TilePower, N> slotted(std::array<TilePower, N> rows) {
    for (size_t i = 0; i < N; ++i) {
        rows[i].effectSlot = TilePower::FirstPowerEffectSlot + i;
        rows[i].soundSlot = i;
    }
    return rows;
}

constexpr auto kPowers = slotted(std::to_array<TilePower>({
    {.power = TilePower::Block, .awardChain = 6, .fire = [](Fruit& f) { f.Power1(); }},
    {.power = TilePower::Line, .awardChain = 10, .fire = [](Fruit& f) { f.Power2(); }},
    {.power = TilePower::Cross, .awardChain = 15, .fire = [](Fruit& f) { f.Power3(); }},
}));

}  // namespace

std::span<const TilePower> TilePower::all() { return kPowers; }

const TilePower* TilePower::find(int32_t power) {
    for (const TilePower& p : kPowers)
        if (p.power == power) return &p;
    return nullptr;
}

int32_t TilePower::awardFor(int32_t length) {
    const TilePower* best = nullptr;
    // Keeps the highest threshold reached, whatever the row order: a chain of 12 passes 6 and 10
    // but not 15, so Line wins.
    for (const TilePower& p : kPowers)
        if (length >= p.awardChain && (!best || p.awardChain > best->awardChain)) best = &p;
    return best ? best->power : Plain;
}
