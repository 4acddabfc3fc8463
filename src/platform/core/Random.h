#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one seedable generator behind every random draw of a run, so a seeded run repeats exactly. Each
// engine has its own (Engine::random()); the static calls draw from the current engine's.
class Random {
public:
    static void seed(uint64_t s);
    // Uniform integer in [lo, hiExclusive); lo when the range is empty.
    static int range(int lo, int hiExclusive);
    // Uniform float in [0, 1].
    static float value();
    // Uniform float in [lo, hi].
    static float range(float lo, float hi) { return lo + (hi - lo) * value(); }

private:
    static std::mt19937_64& gen();

    std::mt19937_64 gen_{0x5eed};
};

}  // namespace engine
