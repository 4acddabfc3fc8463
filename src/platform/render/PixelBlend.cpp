/*
 * Mixes rectangles of 32-bit pixels, alpha in the top byte, into a destination: one image over
 * another, the same with an extra fade, or a single colour. Each row is worked through in the
 * widest steps the build and processor allow, then in narrower ones, and single pixels finish it.
 * Where a row passes from one step to the next depends only on its width, so the steps of an
 * operation must agree to the bit or seams would show. blend() scales by a shift of 8, the other
 * two by a division by 255, so their results are not interchangeable.
 */
#include "platform/render/PixelBlend.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#define PLUMTANGLE_PIXELBLEND_SSE2 1
#if defined(__GNUC__)
// Eight pixels a step where the processor has AVX2 (chosen when the program runs; the package
// is built for every x86-64).
#define PLUMTANGLE_PIXELBLEND_AVX2 1
#endif
#endif

namespace engine::pixelblend {

namespace {

// Rounds down, as the vector versions do; they must change together.
inline uint32_t div255(uint32_t x) { return x / 255; }

// One pixel, as blend() mixes it.
inline uint32_t mixed(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The source's alpha is weighted by 255 instead of by itself. For a colour byte of 200
        // over 100 at alpha 128: 200 * 128 >> 8 = 100, 100 * 127 >> 8 = 49, giving 149. The two
        // weights add up to 255, so a sum stays within its byte.
        const uint32_t f = shift == 24 ? 255 : a;
        out |= ((((s >> shift) & 255) * f >> 8) + (((d >> shift) & 255) * (255 - a) >> 8)) << shift;
    }
    return out;
}

// One pixel, as blendFaded() mixes it.
inline uint32_t faded(uint32_t s, uint32_t d, uint32_t alpha, bool outputAlpha) {
    // The pixel's alpha and the fade become one weight: 200 faded by 128 is 25600 / 255 = 100. A
    // colour byte of 255 over 50 is then 100 + 155 * 50 / 255 = 130.
    const uint32_t a = div255((s >> 24) * alpha);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = div255(((s >> shift) & 255) * a);
        // The first term is at most a and the second at most 255 - a, so nothing carries into the
        // next byte.
        out |= (c + div255((255 - a) * ((d >> shift) & 255))) << shift;
    }
    if (outputAlpha) out |= (a + div255((255 - a) * (d >> 24))) << 24;
    return out;
}

#ifdef PLUMTANGLE_PIXELBLEND_SSE2
// x / 255 rounded down for every 16-bit lane x <= 65535.
inline __m128i div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// Each pixel's alpha (0..255) in all four of its 16-bit lanes, for the low and the high two pixels.
inline void spread(__m128i a32, __m128i& lo, __m128i& hi) {
    // An alpha of 0x80 becomes 0x00800080, filling two lanes; unpacking the register with itself
    // then doubles that to four, one for each byte of the pixel.
    const __m128i a2 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    lo = _mm_unpacklo_epi32(a2, a2);
    hi = _mm_unpackhi_epi32(a2, a2);
}
#endif

#ifdef PLUMTANGLE_PIXELBLEND_AVX2
// The same arithmetic as the four-pixel steps below, eight at a time: 256-bit unpacks and packs
// work within each 128-bit half, so the halves keep their pixels' order. Returns the pixels done.
__attribute__((target("avx2"))) int blendRow8(const uint32_t* s, uint32_t* d, int w) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
    // The arguments run from the highest lane down, so the 255 falls on the fourth lane of each
    // pixel, its alpha.
    const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i ff = _mm256_set1_epi16(255);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i a = _mm256_srli_epi32(sp, 24);
        const __m256i none = _mm256_cmpeq_epi32(a, zero), all = _mm256_cmpeq_epi32(a, full);
        // With eight clear pixels the destination is neither read nor written.
        if (_mm256_movemask_epi8(none) == -1) continue;
        if (_mm256_movemask_epi8(all) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), sp);
            continue;
        }
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        __m256i alo = _mm256_unpacklo_epi32(a2, a2), ahi = _mm256_unpackhi_epi32(a2, a2);
        // For 0..255 the xor is 255 - a. It has to come before the alpha lanes are raised to 255
        // below, or the destination's alpha would get a weight of 0.
        const __m256i ilo = _mm256_xor_si256(alo, ff), ihi = _mm256_xor_si256(ahi, ff);
        alo = _mm256_or_si256(alo, alphaLane);
        ahi = _mm256_or_si256(ahi, alphaLane);
        // Products reach at most 255 * 255 = 65025, which fits an unsigned 16-bit lane, so the low
        // half is the whole product and the shift must be the logical one.
        const __m256i slo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sp, zero), alo), 8);
        const __m256i shi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sp, zero), ahi), 8);
        const __m256i dlo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, zero), ilo), 8);
        const __m256i dhi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, zero), ihi), 8);
        __m256i out = _mm256_packus_epi16(_mm256_add_epi16(slo, dlo), _mm256_add_epi16(shi, dhi));
        // The formula loses one at both ends (200 * 255 >> 8 is 199), so clear pixels take the
        // destination and opaque ones the source unchanged, as in the single-pixel loop.
        out = _mm256_blendv_epi8(out, dp, none);
        out = _mm256_blendv_epi8(out, sp, all);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), out);
    }
    // A multiple of 8, where the caller's narrower steps take over.
    return x;
}

// Divides sixteen lanes by 255 in the same way as the 128-bit div255. It names the avx2 target
// itself because the rest of the file is built without it.
__attribute__((target("avx2"))) inline __m256i div255x8(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Eight-pixel form of the loop in blendFaded(); a change to the arithmetic of one belongs in the
// other and in faded(). Returns the number of pixels done.
__attribute__((target("avx2"))) int blendFadedRow8(const uint32_t* s, uint32_t* d, int w, uint8_t alpha,
                                                   bool outputAlpha) {
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    const __m256i fade = _mm256_set1_epi16(alpha);
    const __m256i alphaLane = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i keep = outputAlpha ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00ffffff);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        const __m256i a32 = _mm256_srli_epi32(sp, 24);
        // Skipping the mixing is exact: at alpha 0 the source adds 0 and the destination gives d *
        // 255 / 255 = d.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, zero)) == -1) {
            if (!outputAlpha) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(dp, keep));
            continue;
        }
        const __m256i a2 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
        __m256i alo = _mm256_unpacklo_epi32(a2, a2), ahi = _mm256_unpackhi_epi32(a2, a2);
        alo = div255x8(_mm256_mullo_epi16(alo, fade));
        ahi = div255x8(_mm256_mullo_epi16(ahi, fade));
        __m256i slo = _mm256_unpacklo_epi8(sp, zero), shi = _mm256_unpackhi_epi8(sp, zero);
        slo = _mm256_or_si256(_mm256_andnot_si256(alphaLane, slo), _mm256_and_si256(alphaLane, alo));
        shi = _mm256_or_si256(_mm256_andnot_si256(alphaLane, shi), _mm256_and_si256(alphaLane, ahi));
        // A weight of 255 in the alpha lane lets the faded alpha through whole, as a * 255 / 255 =
        // a, while the colours are weighted by a.
        const __m256i flo = _mm256_or_si256(_mm256_andnot_si256(alphaLane, alo), _mm256_and_si256(alphaLane, ff));
        const __m256i fhi = _mm256_or_si256(_mm256_andnot_si256(alphaLane, ahi), _mm256_and_si256(alphaLane, ff));
        const __m256i ilo = _mm256_sub_epi16(ff, alo), ihi = _mm256_sub_epi16(ff, ahi);
        const __m256i lo = _mm256_add_epi16(div255x8(_mm256_mullo_epi16(slo, flo)),
                                            div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, zero), ilo)));
        const __m256i hi = _mm256_add_epi16(div255x8(_mm256_mullo_epi16(shi, fhi)),
                                            div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, zero), ihi)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep));
    }
    return x;
}

// Set while the program's statics are initialised. Before that it reads false, and blending takes
// the four-pixel steps with the same result.
const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

bool available() {
#ifdef PLUMTANGLE_PIXELBLEND_SSE2
    // Decided when the program is built, not by asking the processor. The functions below work
    // either way, one pixel at a time without SSE2.
    return true;
#else
    return false;
#endif
}

// Pitches are in bytes, widths in pixels. Rows need no 16-byte alignment, since the vector steps
// use unaligned loads and stores, and a width or height of 0 draws nothing.
void blend(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) + y * srcPitch);
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + y * dstPitch);
        int x = 0;
#ifdef PLUMTANGLE_PIXELBLEND_AVX2
        // A row of 15 pixels is done as 8 here, then 4, then 3 single ones.
        if (kAvx2) x = blendRow8(s, d, w);
#endif
#ifdef PLUMTANGLE_PIXELBLEND_SSE2
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
        const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0), ff = _mm_set1_epi16(255);
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i a = _mm_srli_epi32(sp, 24);
            // Each mask is all ones or all zeros over a whole pixel, so it can also pick between
            // whole pixels below.
            const __m128i none = _mm_cmpeq_epi32(a, zero), all = _mm_cmpeq_epi32(a, full);
            const int noneMask = _mm_movemask_epi8(none);
            if (noneMask == 0xffff) continue;  // the transparent part of a piece of art
            if (_mm_movemask_epi8(all) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
                continue;
            }
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            __m128i alo, ahi;
            spread(a, alo, ahi);
            const __m128i ilo = _mm_xor_si128(alo, ff), ihi = _mm_xor_si128(ahi, ff);
            alo = _mm_or_si128(alo, alphaLane);
            ahi = _mm_or_si128(ahi, alphaLane);
            const __m128i slo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), alo), 8);
            const __m128i shi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), ahi), 8);
            const __m128i dlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), ilo), 8);
            const __m128i dhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), ihi), 8);
            __m128i out = _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
            // SSE2 has no blend instruction, so the choice is made with and, andnot and or: the
            // destination where alpha is 0, then the source where it is 255.
            out = _mm_or_si128(_mm_and_si128(none, dp), _mm_andnot_si128(none, out));
            out = _mm_or_si128(_mm_and_si128(all, sp), _mm_andnot_si128(all, out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
        }
#endif
        for (; x < w; ++x) {
            // The ends are taken apart from mixed(), which would lower nonzero bytes by one there.
            const uint32_t a = s[x] >> 24;
            if (a == 255) d[x] = s[x];
            else if (a != 0) d[x] = mixed(s[x], d[x]);
        }
    }
}

// Colours are weighted by the pixel's alpha times `alpha`. Division by 255 keeps white over white
// at half alpha white (128 + 127 = 255), where blend() gives 127 + 126 = 253. Without
// `outputAlpha` the top byte of each pixel is written as 0.
void blendFaded(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h, uint8_t alpha,
                bool outputAlpha) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) + y * srcPitch);
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + y * dstPitch);
        int x = 0;
#ifdef PLUMTANGLE_PIXELBLEND_AVX2
        if (kAvx2) x = blendFadedRow8(s, d, w, alpha, outputAlpha);
#endif
#ifdef PLUMTANGLE_PIXELBLEND_SSE2
        const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
        const __m128i fade = _mm_set1_epi16(alpha);
        const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        // Applied to the finished pixels, this clears the top byte when the output keeps no alpha.
        const __m128i keep = outputAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i a32 = _mm_srli_epi32(sp, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero)) == 0xffff) {
                // Transparent art leaves the output as it was (but for the alpha it does not keep).
                if (!outputAlpha) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(dp, keep));
                continue;
            }
            __m128i alo, ahi;
            spread(a32, alo, ahi);
            alo = div255(_mm_mullo_epi16(alo, fade));  // the faded alpha, in every lane
            ahi = div255(_mm_mullo_epi16(ahi, fade));
            // The source's alpha lane carries the faded alpha, mixed in at full weight.
            __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
            slo = _mm_or_si128(_mm_andnot_si128(alphaLane, slo), _mm_and_si128(alphaLane, alo));
            shi = _mm_or_si128(_mm_andnot_si128(alphaLane, shi), _mm_and_si128(alphaLane, ahi));
            const __m128i flo = _mm_or_si128(_mm_andnot_si128(alphaLane, alo), _mm_and_si128(alphaLane, ff));
            const __m128i fhi = _mm_or_si128(_mm_andnot_si128(alphaLane, ahi), _mm_and_si128(alphaLane, ff));
            // Taken from the faded alpha, so the destination keeps what the fade takes from the
            // source; its alpha lane gets the same weight as its colours.
            const __m128i ilo = _mm_sub_epi16(ff, alo), ihi = _mm_sub_epi16(ff, ahi);
            const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(slo, flo)),
                                             div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), ilo)));
            const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(shi, fhi)),
                                             div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), ihi)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
        }
#endif
        // Takes up to three pixels left by the vector steps, or the whole row in a build without
        // them.
        for (; x < w; ++x) d[x] = faded(s[x], d[x], alpha, outputAlpha);
    }
}

// Lays one colour over the rectangle, red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
// At `a` 255 the old colours vanish; at 0 they stay as they were.
void fill(uint32_t* dst, int dstPitch, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool outputAlpha) {
    const uint32_t inva = 255 - a;
    // The colour's share is the same for every pixel, so it is worked out once. Red 255 at alpha
    // 128 gives 128, and over a red of 255 the result is 127 + 128 = 255.
    const uint32_t cr = div255(uint32_t(r) * a), cg = div255(uint32_t(g) * a), cb = div255(uint32_t(b) * a);
    for (int y = 0; y < h; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + y * dstPitch);
        int x = 0;
#ifdef PLUMTANGLE_PIXELBLEND_SSE2
        // Here `keep` is the weight left to the destination, not a byte mask as in blendFaded();
        // `lanes` does the masking.
        const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi16(static_cast<short>(inva));
        const short top = outputAlpha ? static_cast<short>(a) : 0;
        // Alpha, red, green, blue from the highest lane down, which matches the unpacked bytes of
        // a pixel. With `top` 0 and the masked input, the alpha byte comes out 0.
        const __m128i add = _mm_set_epi16(top, static_cast<short>(cr), static_cast<short>(cg), static_cast<short>(cb), top,
                                          static_cast<short>(cr), static_cast<short>(cg), static_cast<short>(cb));
        // Without alpha of its own the output's top byte is 0 whatever it held.
        const __m128i lanes = outputAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00ffffff);
        for (; x + 4 <= w; x += 4) {
            const __m128i dp = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)), lanes);
            const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), keep)), add);
            const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), keep)), add);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        // The same sums for the pixels left over; `out` starts without a top byte, and alpha is
        // added only when the output keeps it.
        for (; x < w; ++x) {
            const uint32_t p = d[x];
            uint32_t out = (div255(inva * ((p >> 16) & 255)) + cr) << 16 | (div255(inva * ((p >> 8) & 255)) + cg) << 8 |
                           (div255(inva * (p & 255)) + cb);
            if (outputAlpha) out |= (div255(inva * (p >> 24)) + a) << 24;
            d[x] = out;
        }
    }
}

}  // namespace engine::pixelblend
