#pragma once
// Questions about the whole board that the autoplayer, tests and benchmarks ask between moves.
#include <string>

#include "platform/core/ObjectRef.h"

class BoardCheck {
public:
    // All 49 tiles listed, no clearing or refill pending and every tile at rest.
    static bool settled();
    // All 49 tiles listed, no clearing or refill pending and none moving faster than `speed` (m/s): the
    // board as it looks to a person, who does not wait for the last small bounce to die away.
    static bool stillToTheEye(float speed);
    // Empty when every column holds 7 tiles whose rows 0..6 follow their heights, stacked without gaps or overlaps, and
    // FruitMap lists 49 tiles; otherwise what is wrong.
    static std::string fault();
    // The listed tile at this cell, or the null handle.
    static engine::ObjectRef tileAt(int column, int row);
};
