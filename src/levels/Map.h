#pragma once
// One level: its fixed rules and the player's progress on it. Field order is the level file's member order.
#include <cstdint>
#include <memory>
#include <vector>

class Map {
public:
    Map();

    int32_t Level = 0;
    int32_t TargetScore = 0;
    float LimitTime = 0;
    std::vector<int32_t> Fruits;
    int32_t Freeze = 0;
    int32_t Power1 = 0;
    int32_t Power2 = 0;
    int32_t Power3 = 0;
    int32_t Stars = 0;
    bool Locked = false;
    int32_t HightScore = 0;

    bool operator==(const Map&) const = default;
};

// Level screens and the play state share one list object, so progress saved from a win shows everywhere.
using MapList = std::vector<std::shared_ptr<Map>>;
