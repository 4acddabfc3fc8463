/*
 * Serves textures for image files at the size they are drawn. source() reads a file once and keeps
 * its bytes, get() looks up or makes a texture for a size, and rasterise() decodes, crops and
 * uploads it. Textures sit in a list ordered by last use, with an index from key to list entry;
 * the two must change together, and bytes_ with them. The current frame number decides what may be
 * evicted, so textures already handed out in a frame survive the budget.
 */
#include "platform/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/AssetFolder.h"
#include "platform/log.h"

namespace engine {

namespace {

std::string fileName(std::string_view asset) {
    std::string name(asset);
    // "hero" becomes "hero.svg", while "hero.png" is kept as it is.
    if (std::filesystem::path(name).extension().empty()) name += ".svg";
    return name;
}

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // An empty file counts as unreadable, so the caller treats it like a missing one.
    return !out.empty();
}

// The caller frees the surface; null means failure. The sizes matter only for SVG, where a height
// of 0 lets the art's proportions decide.
SDL_Surface* decode(const std::string& bytes, bool svg, int width, int height = 0) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = svg ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    return s;
}

// Where the pixels with any coverage lie (one box, or two when a run of empty rows of at least a
// quarter of the height parts them), and whether all pixels are fully opaque.
struct Coverage {
    SDL_Rect box{0, 0, 0, 0}, box2{0, 0, 0, 0};
    bool opaque = true;
};

Coverage coverage(SDL_Surface* s) {
    Coverage c;
    // The loop below reads each pixel as 32 bits, so other layouts, and those without alpha, are
    // reported as one full box.
    if (!s->format->Amask || s->format->BytesPerPixel != 4) {
        c.box = {0, 0, s->w, s->h};
        return c;
    }
    const Uint32 amask = s->format->Amask;
    // The first and last covered column of each row, with -1 marking an empty row. Both boxes and
    // the gap search work from these, so the pixels are read once.
    std::vector<int> first(s->h, -1), last(s->h, -1);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 a = row[x] & amask;
            if (a != amask) c.opaque = false;
            if (!a) continue;
            if (first[y] < 0) first[y] = x;
            last[y] = x;
        }
    }
    SDL_UnlockSurface(s);
    auto box = [&](int y0, int y1) {  // rows [y0, y1)
        int x0 = s->w, x1 = -1, top = -1, bottom = -1;
        for (int y = y0; y < y1; ++y) {
            if (first[y] < 0) continue;
            x0 = std::min(x0, first[y]);
            x1 = std::max(x1, last[y]);
            if (top < 0) top = y;
            bottom = y;
        }
        return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, top, x1 - x0 + 1, bottom - top + 1};
    };
    c.box = box(0, s->h);
    if (c.box.w == 0) return c;
    int gapStart = 0, gapLen = 0;
    // Only rows inside the content are searched, so empty margins above and below never count as
    // the gap. Of two equal gaps the upper one is kept.
    for (int y = c.box.y, run = 0; y < c.box.y + c.box.h; ++y) {
        run = first[y] < 0 ? run + 1 : 0;
        if (run > gapLen) gapLen = run, gapStart = y - run + 1;
    }
    // In a raster 100 rows high, the gap must be at least 25 rows.
    if (gapLen * 4 >= s->h) {
        c.box = box(0, gapStart);
        c.box2 = box(gapStart + gapLen, s->h);
    }
    return c;
}

// A texture of the rectangle `r` of `s`, grown by a transparent pixel where the raster has one, so
// filtering at its edge stays as it was.
SDL_Texture* part(SDL_Renderer* renderer, SDL_Surface* s, SDL_Rect& r) {
    // Writes the grown rectangle back to r, because the caller stores it as the crop. A box at x 5
    // and 10 wide becomes x 4 and 12 wide, or less where the raster ends.
    const int x0 = std::max(0, r.x - 1), y0 = std::max(0, r.y - 1);
    r = {x0, y0, std::min(s->w, r.x + r.w + 1) - x0, std::min(s->h, r.y + r.h + 1) - y0};
    SDL_Surface* p = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, s->format->format);
    if (!p) return nullptr;
    // Copies colour and alpha as they are; blending onto the empty surface would alter them.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &r, p, nullptr);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, p);
    SDL_FreeSurface(p);
    return t;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, size_t budgetBytes)
    : renderer_(renderer), budget_(budgetBytes), folder_(defaultFolder()) {}

// The textures belong to the renderer, so the cache has to go before the renderer does.
TextureCache::~TextureCache() { clear(); }

void TextureCache::setFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    clear();
    // The kept bytes, proportions and missing marks describe files of the old folder; clear()
    // drops only the textures.
    sources_.clear();
}

std::filesystem::path TextureCache::defaultFolder() {
    return AssetFolder::path();
}

int TextureCache::bucket(float needed) {
    // Steps of an eighth of the power of two below: at most ~12% of extra pixels, and a window
    // dragged wider re-rasterises a handful of times, not every frame.
    int n = std::max(1, static_cast<int>(std::ceil(needed)));
    int pow2 = 1;
    while (pow2 * 2 <= n) pow2 *= 2;
    // For 300 the power of two is 256 and the step 32, giving 320. The step never falls below 16,
    // so 10 gives 16.
    int step = std::max(16, pow2 / 8);
    return (n + step - 1) / step * step;
}

// Loads a file on first request and remembers the outcome, failure included, so a missing image is
// logged once and not looked for again on every draw.
TextureCache::Source& TextureCache::source(std::string_view asset) {
    std::string name = fileName(asset);
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source src;
    std::filesystem::path path = folder_ / name;
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    src.svg = ext == ".svg";
    if (!readFile(path, src.bytes)) {
        src.missing = true;
        Log::warning("missing image: " + path.string());
    } else if (SDL_Surface* probe = decode(src.bytes, src.svg, src.svg ? 64 : 0)) {
        src.aspect = probe->h > 0 ? static_cast<float>(probe->w) / probe->h : 1.f;
        SDL_FreeSurface(probe);
    } else {
        src.missing = true;
        src.bytes.clear();
        Log::warning("unreadable image: " + path.string() + " (" + IMG_GetError() + ")");
    }
    return sources_.emplace(std::move(name), std::move(src)).first->second;
}

float TextureCache::aspect(std::string_view asset) { return source(asset).aspect; }

// Returns an image without a texture on failure. A height of 0 accepts whatever the decoder
// yields; a positive one demands exactly width by height.
TextureCache::Image TextureCache::rasterise(const Source& src, int width, int height, bool whole) {
    Image img;
    SDL_Surface* s = decode(src.bytes, src.svg, width, height);
    if (!s) return img;
    if (height > 0 && (s->w != width || s->h != height)) {
        // The rasteriser keeps the art's own proportions; the last pixel or two are stretched here,
        // once, so that drawing is a copy.
        SDL_Surface* fit = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, s->format->format);
        // If the stretch fails, the decoded surface is used at its own size.
        if (fit && SDL_SoftStretchLinear(s, nullptr, fit, nullptr) == 0) {
            SDL_FreeSurface(s);
            s = fit;
        } else if (fit) {
            SDL_FreeSurface(fit);
        }
    }
    img.width = img.cropW = s->w;
    img.height = img.cropH = s->h;
    const Coverage c = coverage(s);
    img.opaque = c.opaque;
    // Blending a mostly empty layer over the whole screen costs as much as an opaque one: keep only
    // the content.
    const long long area = 1LL * s->w * s->h,
                    content = 1LL * c.box.w * c.box.h + 1LL * c.box2.w * c.box2.h;
    // Two boxes that cover 400,000 of 1,000,000 pixels are cropped; at half the area or more the
    // raster stays whole.
    if (windowMode_ && !whole && content > 0 && content * 2 < area) {
        SDL_Rect r = c.box;
        img.texture = part(renderer_, s, r);
        img.cropX = r.x, img.cropY = r.y, img.cropW = r.w, img.cropH = r.h;
        if (img.texture && c.box2.w > 0) {
            SDL_Rect r2 = c.box2;
            img.texture2 = part(renderer_, s, r2);
            img.crop2X = r2.x, img.crop2Y = r2.y, img.crop2W = r2.w, img.crop2H = r2.h;
            // One piece alone would show half the picture, so the first is dropped and the whole
            // raster is uploaded below.
            if (!img.texture2) {
                SDL_DestroyTexture(img.texture);
                img.texture = nullptr;
            }
        }
    }
    if (!img.texture) {
        img.cropX = img.cropY = 0;
        img.cropW = img.width;
        img.cropH = img.height;
        img.texture = SDL_CreateTextureFromSurface(renderer_, s);
    }
    SDL_FreeSurface(s);
    for (SDL_Texture* t : {img.texture, img.texture2}) {
        if (!t) continue;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return img;
}

// The returned image holds textures the cache still owns. Ask again each frame instead of keeping
// it, since a later frame may evict them.
TextureCache::Image TextureCache::get(std::string_view asset, float pixelW, float pixelH, bool whole) {
    Source& src = source(asset);
    if (src.missing) return {};
    auto found = [this](const std::string& key) -> const Image* {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        // Stamping the frame and moving the entry to the front go together: eviction takes from
        // the back and stops at the first entry used in this frame.
        it->second->used = frame_;
        lru_.splice(lru_.begin(), lru_, it->second);
        return &it->second->image;
    };
    // Raster width that covers both sides of the drawing even when it is stretched.
    int width = src.svg ? bucket(std::max(std::abs(pixelW), std::abs(pixelH) * src.aspect)) : 0;
    std::string key = fileName(asset) + '#' + std::to_string(width) + (whole ? "w" : "");
    int height = 0;
    if (windowMode_ && src.svg) {
        // The whole pixels the renderer places the drawing on.
        const int w = std::max(1, static_cast<int>(std::abs(pixelW))), h = std::max(1, static_cast<int>(std::abs(pixelH)));
        std::string exact = fileName(asset) + '#' + std::to_string(w) + 'x' + std::to_string(h) + (whole ? "w" : "");
        if (const Image* img = found(exact)) return *img;
        // A drawing that keeps changing size adds a key for each one. Emptying the table only
        // makes steady sizes wait again.
        if (askedSizes_.size() > 1024) askedSizes_.clear();
        auto [asked, fresh] = askedSizes_.try_emplace(exact, Asked{frame_, frame_});
        if (asked->second.last + 1 < frame_) asked->second.first = frame_;  // a gap: count afresh
        asked->second.last = frame_;
        // At most one exact raster is made per frame, so many drawings settling together do not
        // all pay in the same frame.
        if (frame_ - asked->second.first >= kSteadyFrames && exactMadeIn_ != frame_) {
            exactMadeIn_ = frame_;
            // A size that holds: worth a raster of its own. The stepped raster served until now goes
            // unless this frame drew it elsewhere.
            askedSizes_.erase(asked);
            if (auto it = index_.find(key); it != index_.end() && it->second->used != frame_) evict(it->second);
            key = std::move(exact);
            width = w;
            height = h;
        }
    }
    if (const Image* img = found(key)) return *img;
    Image img = rasterise(src, width, height, whole);
    if (!img.texture) {
        Log::warning("cannot make a texture of " + fileName(asset) + ": " + SDL_GetError());
        // Stops further attempts on every draw; the mark lasts until the folder is set again.
        src.missing = true;
        return {};
    }
    // Four bytes per pixel of the pieces kept, not of the full raster.
    const size_t bytes = 4ull * img.cropW * img.cropH + 4ull * img.crop2W * img.crop2H;
    lru_.push_front({key, img, bytes, frame_});
    index_[key] = lru_.begin();
    // The new entry carries this frame's number, so the loop below cannot evict it or empty the
    // list. The total may stay over budget when one frame needs more.
    bytes_ += bytes;
    while (bytes_ > budget_ && lru_.back().used != frame_) evict(std::prev(lru_.end()));
    peak_ = std::max(peak_, bytes_);
    return img;
}

void TextureCache::evict(std::list<Entry>::iterator it) {
    SDL_DestroyTexture(it->image.texture);
    if (it->image.texture2) SDL_DestroyTexture(it->image.texture2);
    bytes_ -= it->bytes;
    // The index goes first, because the key it is erased by lives in the list entry.
    index_.erase(it->key);
    lru_.erase(it);
}

void TextureCache::dropUnusedSince(uint64_t frame) {
    for (auto it = lru_.begin(); it != lru_.end();) {
        // Taken before the eviction, which invalidates the current iterator.
        auto next = std::next(it);
        if (it->used < frame) evict(it);
        it = next;
    }
}

// Keeps the loaded sources, so textures can be made again without reading the files.
void TextureCache::clear() {
    for (auto& e : lru_) {
        SDL_DestroyTexture(e.image.texture);
        if (e.image.texture2) SDL_DestroyTexture(e.image.texture2);
    }
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace engine
