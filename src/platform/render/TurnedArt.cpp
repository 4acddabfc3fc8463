#include "platform/render/TurnedArt.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

TurnedArt::TurnedArt(SDL_Renderer* renderer, std::shared_ptr<TextureMemory> memory)
    : renderer_(renderer), memory_(std::move(memory)) {
    holderId_ = memory_->add({
        .oldestUse = [this] { return lru_.empty() ? ~0ull : lru_.back().used; },
        .dropOldest = [this] { evict(std::prev(lru_.end())); },
        .describe =
            [this](std::vector<std::string>& out) {
                for (const Entry& e : lru_)
                    out.push_back("turned art: " + std::to_string(e.w) + 'x' + std::to_string(e.h) + ", " +
                                  std::to_string(e.bytes >> 10) + " kB, last drawn in " + std::to_string(e.used));
            },
    });
}

TurnedArt::~TurnedArt() {
    clear();
    memory_->forget(holderId_);
}

void TurnedArt::clear() {
    while (!lru_.empty()) evict(std::prev(lru_.end()));
}

void TurnedArt::evict(std::list<Entry>::iterator it) {
    SDL_DestroyTexture(it->texture);
    memory_->destroyed(it->bytes);
    index_.erase(it->key);
    lru_.erase(it);
}

TurnedArt::Picture TurnedArt::get(SDL_Texture* texture, uint64_t serial, const int from[4], float toX, float toY,
                                  float toW, float toH, double angleSdl, float pivotX, float pivotY, bool flipX) {
    // The renderer works on whole pixels: the drawing's corner and size as it truncates them. What it
    // turns depends on the size, the turn and the pivot, not on where the corner lies.
    const int x = static_cast<int>(toX), y = static_cast<int>(toY), w = static_cast<int>(toW), h = static_cast<int>(toH);
    if (w <= 0 || h <= 0 || serial == 0) return {};
    char id[96], key[192];
    std::snprintf(id, sizeof id, "%llu:%d,%d,%d,%d:%dx%d:%d", static_cast<unsigned long long>(serial), from[0], from[1],
                  from[2], from[3], w, h, flipX ? 1 : 0);
    std::snprintf(key, sizeof key, "%s:%a:%a,%a", id, angleSdl, static_cast<double>(pivotX), static_cast<double>(pivotY));
    if (auto it = index_.find(key); it != index_.end()) {
        it->second->used = frame_;
        lru_.splice(lru_.begin(), lru_, it->second);
        const Entry& e = *it->second;
        return {e.texture, x + e.dx, y + e.dy, e.w, e.h};
    }

    // Where the turned corners can lie about the pivot, either way round, with pixels to spare for the
    // renderer's rounding: the target only needs to hold that.
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    const double a = angleSdl * 3.14159265358979323846 / 180.0, c = std::cos(a), sn = std::abs(std::sin(a));
    for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {double(w), 0.0}, {0.0, double(h)}, {double(w), double(h)}}) {
        const double dx = cx - pivotX, dy = cy - pivotY;
        for (const double sg : {-sn, sn}) {
            const double px = pivotX + dx * c - dy * sg, py = pivotY + dx * sg + dy * c;
            lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px), lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
        }
    }
    constexpr int kSpare = 4;
    const int left = static_cast<int>(std::ceil(-lo[0])) + kSpare, top = static_cast<int>(std::ceil(-lo[1])) + kSpare;
    const int tw = left + static_cast<int>(std::ceil(hi[0])) + kSpare, th = top + static_cast<int>(std::ceil(hi[1])) + kSpare;
    if (static_cast<size_t>(tw) * th * 4 > memory_->budget()) return {};
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!target) return {};
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    Picture out;
    std::vector<Uint32> px(static_cast<size_t>(tw) * th);
    if (SDL_SetRenderTarget(renderer_, target) == 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // Copied as it is (no blending, no tint) onto nothing: the pixels of the turned picture itself.
        Uint8 r, g, b, a;
        SDL_BlendMode mode;
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const SDL_Rect src{from[0], from[1], from[2], from[3]};
        // The renderer puts the corner on a whole pixel before anything else.
        const SDL_FRect dst{static_cast<float>(left), static_cast<float>(top), toW, toH};
        const SDL_FPoint pivot{pivotX, pivotY};
        const bool drawn = SDL_RenderCopyExF(renderer_, texture, &src, &dst, angleSdl, &pivot,
                                             flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE) == 0 &&
                           SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), tw * 4) == 0;
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_, before);
        if (drawn) {
            // Only the pixels with any coverage: the others change nothing when blended.
            int x0 = tw, y0 = th, x1 = -1, y1 = -1;
            for (int j = 0; j < th; ++j)
                for (int i = 0; i < tw; ++i)
                    if (px[static_cast<size_t>(j) * tw + i] >> 24) {
                        x0 = std::min(x0, i), x1 = std::max(x1, i), y0 = std::min(y0, j), y1 = std::max(y1, j);
                    }
            if (x1 >= x0) {
                const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
                const size_t bytes = 4ull * cw * ch;
                // A drawing that turns on has no use for the angles it has left: they go first.
                for (auto it = lru_.begin(); it != lru_.end();) {
                    auto next = std::next(it);
                    if (it->id == id && it->used != frame_) evict(it);
                    it = next;
                }
                memory_->reserve(bytes);
                // Streaming: the canvas may read its pixels to blend them itself.
                SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, cw, ch);
                if (t && SDL_UpdateTexture(t, nullptr, &px[static_cast<size_t>(y0) * tw + x0], tw * 4) == 0) {
                    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
                    lru_.push_front({key, id, t, x0 - left, y0 - top, cw, ch, bytes, frame_});
                    index_[key] = lru_.begin();
                    memory_->made(bytes);
                    ++made_;
                    out = {t, x + x0 - left, y + y0 - top, cw, ch};
                } else if (t) {
                    SDL_DestroyTexture(t);
                }
            }
        }
    } else {
        SDL_SetRenderTarget(renderer_, before);
    }
    SDL_DestroyTexture(target);
    return out;
}

}  // namespace engine
