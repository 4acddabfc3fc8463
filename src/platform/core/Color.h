/*
 * A plain colour value that can be built and compared at compile time, with conversions between
 * float channels and bytes.
 */
#pragma once
#include <cstdint>

namespace engine {

// Red, green, blue and alpha from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

    // 0..255 per channel, clamped and rounded.
    static constexpr uint8_t toByte(float v) {
        // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 127.5, then 128.
        return static_cast<uint8_t>((v <= 0 ? 0.f : v >= 1 ? 1.f : v) * 255.f + 0.5f);
    }
    static constexpr Color fromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine
