#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/render/PixelBlend.h"

using namespace engine;

namespace {

// Art whose alpha is mostly all or nothing, as drawn art is, with mixed values between; some runs of
// eight are all transparent or all opaque, as the edges and insides of drawn art are.
SDL_Surface* art(int w, int h, std::mt19937& rng) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int run = (x / 8 + y) % 3;
            const uint32_t kind = run == 0 ? 0 : run == 1 && y == 1 ? 1 : rng() % 4, rgb = rng() & 0xffffff;
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = a << 24 | rgb;
        }
    return s;
}

SDL_Surface* output(uint32_t format, int w, int h, std::mt19937& rng) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    for (int i = 0; i < s->pitch / 4 * h; ++i) static_cast<uint32_t*>(s->pixels)[i] = rng();
    return s;
}

std::vector<uint32_t> pixels(const SDL_Surface* s) {
    const auto* p = static_cast<const uint32_t*>(s->pixels);
    return {p, p + s->pitch / 4 * s->h};
}

}  // namespace

TEST(PixelBlend, DividesBy255AsIntegersDo) {
    if (!pixelblend::available()) GTEST_SKIP() << "SDL blits here";
    // One art pixel faded by every alpha over every output level: the vector and the scalar paths
    // (eight pixels, four and a tail of one) must both give SDL's rounded-down divisions.
    for (int fade = 0; fade < 256; ++fade)
        for (uint32_t a : {0u, 1u, 128u, 254u, 255u}) {
            constexpr int n = 13;
            uint32_t src[n], dst[n], want[n];
            for (int i = 0; i < n; ++i) src[i] = a << 24 | 0xff7f01u, dst[i] = 0x80ff4000u | uint32_t(i * 37);
            for (int i = 0; i < n; ++i) {
                const uint32_t fa = (a * uint32_t(fade)) / 255;
                uint32_t out = (fa + ((255 - fa) * (dst[i] >> 24)) / 255) << 24;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((src[i] >> shift) & 255) * fa) / 255 + ((255 - fa) * ((dst[i] >> shift) & 255)) / 255) << shift;
                want[i] = out;
            }
            pixelblend::blendFaded(src, n * 4, dst, n * 4, n, 1, static_cast<uint8_t>(fade), true);
            for (int i = 0; i < n; ++i) ASSERT_EQ(dst[i], want[i]) << "fade " << fade << " alpha " << a << " pixel " << i;
        }
}

// Every width from one pixel to past a few vector steps, onto an output with and without alpha, plain
// and faded: the same words SDL's own blit writes, inside the rectangle and (untouched) around it.
TEST(PixelBlend, WritesWhatSdlBlitsWrite) {
    if (!pixelblend::available()) GTEST_SKIP() << "SDL blits here";
    std::mt19937 rng(7);
    for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888})
        for (int fade : {255, 254, 128, 77, 1, 0})
            for (int w = 1; w <= 13; ++w) {
                SDL_Surface* src = art(w, 3, rng);
                SDL_Surface* bySdl = output(format, 20, 6, rng);
                SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, 20, 6, 32, format);
                std::memcpy(byUs->pixels, bySdl->pixels, static_cast<size_t>(bySdl->pitch) * bySdl->h);
                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceAlphaMod(src, static_cast<Uint8>(fade));
                SDL_Rect at{2, 1, w, 3};
                ASSERT_EQ(SDL_BlitSurface(src, nullptr, bySdl, &at), 0);
                uint32_t* to = static_cast<uint32_t*>(byUs->pixels) + byUs->pitch / 4 + 2;
                const auto* from = static_cast<const uint32_t*>(src->pixels);
                if (fade == 255) pixelblend::blend(from, src->pitch, to, byUs->pitch, w, 3);
                else pixelblend::blendFaded(from, src->pitch, to, byUs->pitch, w, 3, static_cast<uint8_t>(fade),
                                            format == SDL_PIXELFORMAT_ARGB8888);
                EXPECT_EQ(pixels(byUs), pixels(bySdl)) << SDL_GetPixelFormatName(format) << " fade " << fade << " width " << w;
                SDL_FreeSurface(src);
                SDL_FreeSurface(bySdl);
                SDL_FreeSurface(byUs);
            }
}

// A blended fill of every width to past a few vector steps and a range of colours and alphas, onto
// outputs with and without alpha: what the software renderer's own fill writes.
TEST(PixelBlend, FillsWhatTheSoftwareRendererFills) {
    if (!pixelblend::available()) GTEST_SKIP() << "SDL fills here";
    std::mt19937 rng(11);
    for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888})
        for (int a : {255, 254, 158, 77, 1})
            for (int w = 1; w <= 13; ++w) {
                SDL_Surface* bySdl = output(format, 20, 6, rng);
                SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, 20, 6, 32, format);
                std::memcpy(byUs->pixels, bySdl->pixels, static_cast<size_t>(bySdl->pitch) * bySdl->h);
                const Uint8 r = static_cast<Uint8>(rng()), g = static_cast<Uint8>(rng()), b = static_cast<Uint8>(rng());
                SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl);
                ASSERT_NE(renderer, nullptr);
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer, r, g, b, static_cast<Uint8>(a));
                const SDL_Rect at{3, 2, w, 3};
                SDL_RenderFillRect(renderer, &at);
                SDL_RenderFlush(renderer);
                SDL_DestroyRenderer(renderer);
                uint32_t* to = static_cast<uint32_t*>(byUs->pixels) + 2 * byUs->pitch / 4 + 3;
                pixelblend::fill(to, byUs->pitch, w, 3, r, g, b, static_cast<uint8_t>(a), format == SDL_PIXELFORMAT_ARGB8888);
                EXPECT_EQ(pixels(byUs), pixels(bySdl)) << SDL_GetPixelFormatName(format) << " alpha " << a << " width " << w;
                SDL_FreeSurface(bySdl);
                SDL_FreeSurface(byUs);
            }
}
