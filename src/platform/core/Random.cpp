/*
 * Draws numbers from the current engine's generator; without an engine, every call but an empty
 * range stops the process.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace engine {

std::mt19937_64& Random::gen() { return Engine::active().random().gen_; }

void Random::seed(uint64_t s) { gen().seed(s); }

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // Widened to 64 bits first, as the difference can overflow int.
    const uint64_t span = uint64_t(int64_t(hiExclusive) - lo);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::mt19937_64& g = gen();
    uint64_t x;
    do x = g(); while (x >= limit);
    return int(int64_t(lo) + int64_t(x % span));
}

float Random::value() {
    // The top 24 bits fit a float exactly; all ones gives 1.0.
    return float(gen()() >> 40) / float((1u << 24) - 1);
}

}  // namespace engine
