/*
 * Draws from one process-wide generator with a fixed seed, so the same sequence of calls repeats
 * on every run.
 */
#include "platform/Random.h"

namespace engine {

std::mt19937_64& Random::gen() {
    static std::mt19937_64 g(0x5eed);
    return g;
}

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    const uint64_t span = uint64_t(int64_t(hiExclusive) - lo);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x;
    do x = gen()(); while (x >= limit);
    return int(int64_t(lo) + int64_t(x % span));
}

float Random::value() {
    // 24 bits fit a float exactly, and 1.0 itself can be returned.
    return float(gen()() >> 40) / float((1u << 24) - 1);
}

}  // namespace engine
