#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One segment of the daily wheel.
struct SpinWheelReward {
    std::string icon;             // picture shown on the segment
    std::vector<int32_t> items;   // element 0: seconds of extra time
    int32_t probability = 1;      // weight in the draw

    int32_t prize() const { return items.empty() ? 0 : items[0]; }
};
