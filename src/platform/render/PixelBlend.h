#pragma once
#include <cstdint>

namespace engine {

// Blending of 32-bit art (A in the top byte, then R, G, B) onto an output of the same layout, with or
// without an alpha channel of its own, done several pixels at a time. Each gives, bit for bit, what
// SDL's own blitters on x86-64 write for the same blit, so a picture may mix the two freely; where
// these are not those blitters' formulas (other processors), `available()` is false and SDL blits.
namespace pixelblend {

// Whether this build blends as SDL does on this processor.
bool available();

// Per-pixel alpha: a transparent pixel leaves the output, an opaque one replaces it, the rest are mixed
// as `(s * a >> 8) + (d * (255 - a) >> 8)` per channel (the alpha channel with 255 for `a` on its source
// side). Pitches are in bytes.
void blend(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h);

// The same art faded by `alpha` (0..255): its alpha scaled by alpha / 255 and its colours by the result,
// each division by 255 rounded down; over an output with alpha (`outputAlpha`) that alpha is mixed too,
// over one without the top byte is written as 0.
void blendFaded(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, uint8_t alpha,
                bool outputAlpha);

// A colour (straight, not premultiplied) laid over a rectangle of the output as SDL's blended fill
// lays it: each channel `d * (255 - a) / 255 + c * a / 255`, both divisions rounded down; the alpha
// of an output with alpha likewise, the top byte of one without written as 0.
void fill(uint32_t* dst, int dstPitch, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool outputAlpha);

}  // namespace pixelblend

}  // namespace engine
