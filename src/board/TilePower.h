#pragma once
// The marks a tile carries in Fruit::FruitPower, and one row per power saying everything that power
// does: the effect template on its tile, the sound of its clearing, the chain that awards it and the
// tiles its clearing takes. The board, the scores and the play scene's tile template all read the rows,
// so a new power is a new row here plus its art and sound.
#include <cstddef>
#include <cstdint>
#include <span>

class Fruit;

struct TilePower {
    // Values of Fruit::FruitPower. The level file counts the starting tiles of powers 1 to 3.
    static constexpr int32_t Frozen = -1;
    static constexpr int32_t Plain = 0;
    static constexpr int32_t Block = 1;  // the 3 x 3 block around the tile
    static constexpr int32_t Line = 2;   // its column or its row, drawn at random
    static constexpr int32_t Cross = 3;  // its whole column and the plain tiles of its row

    // Slots of Fruit::FruitPowerEffect that are no power's: children of the tile, and the thaw effect.
    // The powers' effects follow them in the order of the rows, and their sounds fill Fruit::soundeff
    // in the same order, so a new row needs no slot numbers of its own.
    static constexpr size_t FrozenLookSlot = 0;
    static constexpr size_t SelectedLookSlot = 1;
    static constexpr size_t FrozenSelectedLookSlot = 2;
    static constexpr size_t ThawEffectSlot = 3;
    static constexpr size_t FirstPowerEffectSlot = 4;

    int32_t power;
    size_t effectSlot = 0;  // its effect template in Fruit::FruitPowerEffect (from the row's place)
    size_t soundSlot = 0;   // its clearing sound in Fruit::soundeff (from the row's place)
    int32_t awardChain;     // a released chain of at least this many tiles puts it on a plain tile
    void (*fire)(Fruit&);   // flags the tiles the clearing of this tile takes with it

    static std::span<const TilePower> all();
    // The row of `power`; null for plain and frozen tiles and numbers no power has.
    static const TilePower* find(int32_t power);
    // The power a chain of `length` tiles awards (the row with the longest chain it reaches), or Plain.
    static int32_t awardFor(int32_t length);
};
