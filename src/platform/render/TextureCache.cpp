#include "platform/render/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/render/ImageLibrary.h"
#include "platform/storage/AssetFolder.h"
#include "platform/storage/Log.h"

namespace engine {

namespace {

std::string fileName(std::string_view asset) {
    // What std::filesystem::path::extension() finds, without building a path on every lookup: a dot
    // in the last component, neither its first character nor the whole of "..".
    const size_t slash = asset.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? asset : asset.substr(slash + 1);
    const size_t dot = last.find_last_of('.');
    std::string name(asset);
    if (dot == std::string_view::npos || dot == 0 || last == "..") name += ".svg";
    return name;
}

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !out.empty();
}

SDL_Surface* decode(const std::string& bytes, bool svg, int width, int height = 0) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = svg ? ImageLibrary::loadSizedSvg(rw, width, height) : ImageLibrary::load(rw);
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
    if (!s->format->Amask || s->format->BytesPerPixel != 4) {
        c.box = {0, 0, s->w, s->h};
        return c;
    }
    const Uint32 amask = s->format->Amask;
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
    for (int y = c.box.y, run = 0; y < c.box.y + c.box.h; ++y) {
        run = first[y] < 0 ? run + 1 : 0;
        if (run > gapLen) gapLen = run, gapStart = y - run + 1;
    }
    if (gapLen * 4 >= s->h) {
        c.box = box(0, gapStart);
        c.box2 = box(gapStart + gapLen, s->h);
    }
    return c;
}

// A copy of the rectangle `r` of `s`, grown by a transparent pixel where the raster has one, so
// filtering at its edge stays as it was.
SDL_Surface* part(SDL_Surface* s, SDL_Rect& r) {
    const int x0 = std::max(0, r.x - 1), y0 = std::max(0, r.y - 1);
    r = {x0, y0, std::min(s->w, r.x + r.w + 1) - x0, std::min(s->h, r.y + r.h + 1) - y0};
    SDL_Surface* p = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, s->format->format);
    if (!p) return nullptr;
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &r, p, nullptr);
    return p;
}

size_t surfaceBytes(const SDL_Surface* s) { return s ? 4ull * s->w * s->h : 0; }

}  // namespace

size_t TextureCache::Raster::bytes() const { return surfaceBytes(part) + surfaceBytes(part2); }

void TextureCache::Raster::free() {
    SDL_FreeSurface(part);
    SDL_FreeSurface(part2);
    part = part2 = nullptr;
}

TextureCache::TextureCache(SDL_Renderer* renderer, size_t budgetBytes)
    : TextureCache(renderer, std::make_shared<TextureMemory>(budgetBytes)) {
    ownsMemory_ = true;
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::shared_ptr<TextureMemory> memory)
    : renderer_(renderer), memory_(std::move(memory)), folder_(defaultFolder()) {
    holderId_ = memory_->add({
        .oldestUse = [this] { return lru_.empty() ? ~0ull : lru_.back().used; },
        .dropOldest = [this] { evict(std::prev(lru_.end())); },
        .describe =
            [this](std::vector<std::string>& out) {
                for (const Entry& e : lru_) {
                    std::string line = "art " + e.key + ": " + std::to_string(e.image.cropW) + 'x' +
                                       std::to_string(e.image.cropH);
                    if (e.image.texture2)
                        line += " + " + std::to_string(e.image.crop2W) + 'x' + std::to_string(e.image.crop2H);
                    line += ", " + std::to_string(e.bytes >> 10) + " kB, made in picture " + std::to_string(e.made) +
                            ", last drawn in " + std::to_string(e.used);
                    out.push_back(std::move(line));
                }
            },
    });
}

TextureCache::~TextureCache() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    clear();
    memory_->forget(holderId_);
}

void TextureCache::setFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    clear();
    byAsset_.clear();
    sources_.clear();
    ++heldChanges_;
}

void TextureCache::setWindowMode(bool on) {
    RasterPolicy p = policy_;
    p.windowArt = on;
    setPolicy(p);
    clear();
}

void TextureCache::setFrame(uint64_t frame) {
    frame_ = frame;
    outputW_ = 0;  // asked again: the window may have been resized
    if (ownsMemory_) memory_->setFrame(frame);
    // Exact rasters no longer asked for (an animation moved on) are not worth keeping.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->second->prefetch || it->second->asked + 2 >= frame_) {
            ++it;
            continue;
        }
        dropJob(*it->second);
        it = jobs_.erase(it);
    }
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
    int step = std::max(16, pow2 / 8);
    return (n + step - 1) / step * step;
}

TextureCache::Source& TextureCache::source(std::string_view asset) {
    if (auto known = byAsset_.find(asset); known != byAsset_.end()) return *known->second;
    std::string name = fileName(asset);
    auto it = sources_.find(name);
    if (it != sources_.end()) return *byAsset_.emplace(std::string(asset), &it->second).first->second;
    Source src;
    src.name = name;
    std::filesystem::path path = folder_ / name;
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    src.svg = ext == ".svg";
    std::string bytes;
    if (!readFile(path, bytes)) {
        src.missing = true;
        Log::warning("missing image: " + path.string());
    } else if (int w = 0, h = 0; probe(src, bytes, w, h)) {
        src.aspect = h > 0 ? static_cast<float>(w) / h : 1.f;
        src.bytes = std::make_shared<const std::string>(std::move(bytes));
    } else {
        src.missing = true;
        Log::warning("unreadable image: " + path.string() + " (" + SDL_GetError() + ")");
    }
    Source& made = sources_.emplace(std::move(name), std::move(src)).first->second;
    byAsset_.emplace(std::string(asset), &made);
    return made;
}

bool TextureCache::probe(Source& src, const std::string& bytes, int& w, int& h) {
    const int width = src.svg ? 64 : 0;
    RasterDiskCache::Key key;
    if (disk_) {
        src.hash = RasterDiskCache::hash(bytes.data(), bytes.size());
        key = {src.hash, bytes.size(), width, 0, RasterDiskCache::kProbe, 0, 0};
        if (RasterDiskCache::Raster known; disk_->load(key, known)) {
            w = known.layout.width, h = known.layout.height;
            return true;
        }
    }
    SDL_Surface* s = decode(bytes, src.svg, width);
    if (!s) return false;
    w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (disk_) {
        RasterDiskCache::Raster made;
        made.layout.width = w, made.layout.height = h;
        disk_->store(key, made);
    }
    return true;
}

void TextureCache::setDiskCache(std::shared_ptr<RasterDiskCache> disk) {
    disk_ = std::move(disk);
    clear();
}

RasterDiskCache::Key TextureCache::diskKey(Source& src, int width, int height, bool crop) const {
    if (src.hash == 0) src.hash = RasterDiskCache::hash(src.bytes->data(), src.bytes->size());
    return {src.hash, src.bytes->size(), width, height, crop ? RasterDiskCache::kCrop : 0u, alphaFormat_, opaqueFormat_};
}

TextureCache::Raster TextureCache::prepareCached(RasterDiskCache* disk, const RasterDiskCache::Key& key,
                                                 const std::string& bytes, bool svg, int width, int height, bool crop,
                                                 uint32_t alphaFormat, uint32_t opaqueFormat) {
    if (disk) {
        if (RasterDiskCache::Raster kept; disk->load(key, kept)) {
            Raster out;
            const RasterDiskCache::Layout& l = kept.layout;
            Image& img = out.image;
            img.width = l.width, img.height = l.height;
            img.cropX = l.cropX, img.cropY = l.cropY, img.cropW = l.cropW, img.cropH = l.cropH;
            img.crop2X = l.crop2X, img.crop2Y = l.crop2Y, img.crop2W = l.crop2W, img.crop2H = l.crop2H;
            img.opaque = l.opaque;
            out.part = kept.part, out.part2 = kept.part2;
            return out;
        }
    }
    Raster r = prepare(bytes, svg, width, height, crop, alphaFormat, opaqueFormat);
    if (disk && r.part) {
        const Image& img = r.image;
        RasterDiskCache::Raster made;
        made.layout = {img.width, img.height, img.cropX, img.cropY, img.cropW, img.cropH,
                       img.crop2X, img.crop2Y, img.crop2W, img.crop2H, img.opaque};
        made.part = r.part, made.part2 = r.part2;
        disk->store(key, made);
    }
    return r;
}

float TextureCache::aspect(std::string_view asset) { return source(asset).aspect; }

int TextureCache::opaqueArt(std::string_view asset) { return source(asset).opaque; }

void TextureCache::setPolicy(const RasterPolicy& policy) {
    // The 32-bit layouts whose colour bytes lie where the output's do.
    uint32_t alpha = 0, opaque = 0;
    switch (policy.outputFormat) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888: alpha = SDL_PIXELFORMAT_ARGB8888, opaque = SDL_PIXELFORMAT_RGB888; break;
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888: alpha = SDL_PIXELFORMAT_ABGR8888, opaque = SDL_PIXELFORMAT_BGR888; break;
    default: break;
    }
    const bool changed = policy.windowArt != windowMode_ || alpha != alphaFormat_ || opaque != opaqueFormat_ ||
                         policy.rasterWorker != policy_.rasterWorker;
    policy_ = policy;
    if (!changed) return;
    windowMode_ = policy.windowArt;
    alphaFormat_ = alpha, opaqueFormat_ = opaque;
    clear();
}

TextureCache::Raster TextureCache::prepare(const std::string& bytes, bool svg, int width, int height, bool crop,
                                           uint32_t alphaFormat, uint32_t opaqueFormat) {
    Raster out;
    Image& img = out.image;
    SDL_Surface* s = decode(bytes, svg, width, height);
    if (!s) return out;
    if (height > 0 && (s->w != width || s->h != height)) {
        // The rasteriser keeps the art's own proportions; the last pixel or two are stretched here,
        // once, so that drawing is a copy.
        SDL_Surface* fit = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, s->format->format);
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
    if (crop && content > 0 && content * 2 < area) {
        SDL_Rect r = c.box;
        out.part = part(s, r);
        img.cropX = r.x, img.cropY = r.y, img.cropW = r.w, img.cropH = r.h;
        if (out.part && c.box2.w > 0) {
            SDL_Rect r2 = c.box2;
            out.part2 = part(s, r2);
            img.crop2X = r2.x, img.crop2Y = r2.y, img.crop2W = r2.w, img.crop2H = r2.h;
            if (!out.part2) out.free();
        }
    }
    if (!out.part) {
        img.cropX = img.cropY = 0;
        img.cropW = img.width;
        img.cropH = img.height;
        img.crop2X = img.crop2Y = img.crop2W = img.crop2H = 0;
        out.part = s;
    } else {
        SDL_FreeSurface(s);
    }
    // Into the output's own layout, done here (on the worker, for most rasters) rather than pixel by
    // pixel in every drawing.
    const uint32_t want = img.opaque ? opaqueFormat : alphaFormat;
    for (SDL_Surface** p : {&out.part, &out.part2}) {
        if (!*p || !want || (*p)->format->format == want) continue;
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(*p, want, 0)) {
            SDL_FreeSurface(*p);
            *p = converted;
        }
    }
    return out;
}

namespace {

// On the software renderer, art with alpha goes into a streaming texture: the same pixels, which the
// canvas may then read to blend them itself (see Canvas::setPixelOutput).
SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* s) {
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && RasterPolicy::software(renderer)) {
        SDL_Texture* t = SDL_CreateTexture(renderer, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) == 0) return t;
        if (t) SDL_DestroyTexture(t);
    }
    return SDL_CreateTextureFromSurface(renderer, s);
}

}  // namespace

TextureCache::Image TextureCache::upload(Raster& r) {
    Image img = r.image;
    img.texture = r.part ? textureOf(renderer_, r.part) : nullptr;
    if (img.texture && r.part2) {
        img.texture2 = textureOf(renderer_, r.part2);
        if (!img.texture2) {
            SDL_DestroyTexture(img.texture);
            img.texture = nullptr;
        }
    }
    for (SDL_Texture* t : {img.texture, img.texture2}) {
        if (!t) continue;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    r.free();
    return img;
}

const TextureCache::Image* TextureCache::install(Source& src, const std::string& key, Raster& r, bool lasting) {
    src.opaque = r.image.opaque ? 1 : 0;
    const size_t bytes = r.bytes();
    memory_->reserve(bytes);
    Image img = upload(r);
    if (!img.texture) return nullptr;
    img.lasting = lasting;
    static std::atomic<uint64_t> serials{0};
    img.serial = ++serials;
    ++made_;
    ++src.rasters;
    lru_.push_front({key, img, bytes, frame_, frame_});
    index_[key] = lru_.begin();
    ++heldChanges_;
    bytes_ += bytes;
    memory_->made(bytes);
    return &lru_.front().image;
}

namespace {

// The whole pixels the renderer places a drawing of pixelW x pixelH on.
int wholePixels(float size) { return std::max(1, static_cast<int>(std::abs(size))); }

void appendNumber(std::string& key, int n) {
    char digits[16];
    key.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// "name#WxH", with "w" after it for a whole-art raster.
std::string exactKey(const std::string& name, int w, int h, bool whole) {
    std::string key;
    key.reserve(name.size() + 16);
    key += name;
    key += '#';
    appendNumber(key, w);
    key += 'x';
    appendNumber(key, h);
    if (whole) key += 'w';
    return key;
}

// "name#W", the key of a raster made at a stepped width.
std::string steppedKey(const std::string& name, int width, bool whole) {
    std::string key;
    key.reserve(name.size() + 12);
    key += name;
    key += '#';
    appendNumber(key, width);
    if (whole) key += 'w';
    return key;
}

}  // namespace

const TextureCache::Image* TextureCache::held(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    it->second->used = frame_;
    lru_.splice(lru_.begin(), lru_, it->second);
    return &it->second->image;
}

int TextureCache::steppedWidth(const Source& src, float pixelW, float pixelH) {
    if (!src.svg) return 0;
    // Raster width that covers both sides of the drawing even when it is stretched.
    const float needed = std::max(std::abs(pixelW), std::abs(pixelH) * src.aspect);
    int width = bucket(needed);
    if (!windowMode_) return width;
    if (outputW_ == 0 && renderer_) SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    if (outputW_ > 0 && outputH_ > 0) {
        // A step up from a drawing the size of the window would hold pixels no screen shows.
        const int most = std::max(static_cast<int>(std::ceil(needed)),
                                  std::min(outputW_, static_cast<int>(std::floor(outputH_ * src.aspect))));
        width = std::min(width, std::max(1, most));
    }
    return width;
}

int TextureCache::heldOpaque(std::string_view asset, float pixelW, float pixelH) {
    Source& src = source(asset);
    if (src.missing) return -1;
    std::vector<std::string> keys;
    if (windowMode_ && src.svg) keys.push_back(exactKey(src.name, wholePixels(pixelW), wholePixels(pixelH), false));
    keys.push_back(steppedKey(src.name, steppedWidth(src, pixelW, pixelH), false));
    for (const std::string& key : keys)
        if (auto it = index_.find(key); it != index_.end()) return it->second->image.opaque ? 1 : 0;
    return -1;
}

const TextureCache::Image* TextureCache::heldNear(std::string_view asset, float pixelW, float pixelH, bool whole,
                                                  int slack) {
    if (!windowMode_) return nullptr;
    Source& src = source(asset);
    if (src.missing || !src.svg || src.rasters == 0) return nullptr;
    const int w = wholePixels(pixelW), h = wholePixels(pixelH);
    // Nearest first, and in one order, so that the same call always finds the same raster.
    for (int d = 0; d <= slack; ++d)
        for (int dw = -d; dw <= d; ++dw)
            for (int dh = -d; dh <= d; ++dh) {
                if (std::max(std::abs(dw), std::abs(dh)) != d || w + dw < 1 || h + dh < 1) continue;
                if (const Image* img = held(exactKey(src.name, w + dw, h + dh, whole))) return img;
            }
    return nullptr;
}

const TextureCache::Image* TextureCache::found(const Asking& asking, std::list<Entry>::iterator it) {
    if (lastFoundAt_ != heldChanges_ || lastFound_.size() > 4096) {
        lastFound_.clear();
        lastFoundAt_ = heldChanges_;
    }
    lastFound_.insert_or_assign(asking, it);
    it->used = frame_;
    lru_.splice(lru_.begin(), lru_, it);
    return &it->image;
}

TextureCache::Image TextureCache::get(std::string_view asset, float pixelW, float pixelH, bool whole) {
    Source& src = source(asset);
    if (src.missing) return {};
    // What a held raster of the asked size serves is the same every time it is asked: window art
    // looks for the exact size first, anything else for its stepped width.
    const bool exactFirst = windowMode_ && src.svg;
    const int steppedW = exactFirst ? 0 : steppedWidth(src, pixelW, pixelH);
    const Asking asking{&src, exactFirst ? wholePixels(pixelW) : steppedW, exactFirst ? wholePixels(pixelH) : 0, whole,
                        exactFirst};
    if (lastFoundAt_ == heldChanges_) {
        if (auto it = lastFound_.find(asking); it != lastFound_.end()) return *found(asking, it->second);
    }
    if (exactFirst) {
        if (auto it = index_.find(exactKey(src.name, asking.width, asking.height, whole)); it != index_.end())
            return *found(asking, it->second);
    }
    Want want;
    want.width = exactFirst ? steppedWidth(src, pixelW, pixelH) : steppedW;
    want.key = steppedKey(src.name, want.width, whole);
    want.whole = whole;
    if (exactFirst) {
        if (const Image* img = exactRaster(src, asset, pixelW, pixelH, want)) return *img;
    } else if (auto it = index_.find(want.key); it != index_.end()) {
        return *found(asking, it->second);
    }
    if (const Image* img = held(want.key)) return *img;
    return make(src, asset, want);
}

const TextureCache::Image* TextureCache::exactRaster(Source& src, std::string_view asset, float pixelW, float pixelH,
                                                     Want& want) {
    const int w = wholePixels(pixelW), h = wholePixels(pixelH);
    std::string exact = exactKey(src.name, w, h, want.whole);
    if (const Image* img = held(exact)) return img;
    auto job = jobs_.find(exact);
    if (src.rasters == 0 && job == jobs_.end()) {
        // Art seen for the first time (a screen coming up) is most likely to stay at the size it
        // first shows at: made at that size at once, it needs no second raster.
        want.exactly(std::move(exact), w, h);
        return nullptr;
    }
    if (job != jobs_.end()) return takeJob(src, job, want);
    if (steadySize(exact)) {
        // A size that holds: worth a raster of its own, unless the stepped one is that size.
        auto it = index_.find(want.key);
        if (it != index_.end() && it->second->image.width == w && it->second->image.height == h) {
            askedSizes_.erase(exact);
        } else if (policy_.rasterWorker) {
            askedSizes_.erase(exact);
            auto made = newJob(src, exact, w, h, want.whole);
            made->stepped = want.key;
            made->queuedIn = frame_;
            jobs_.emplace(std::move(exact), made);
            queue(std::move(made));
        } else if (exactMadeIn_ != frame_) {
            // No thread to rasterise on: one exact raster a picture, so a screen full of newly
            // steady sizes is spread out.
            exactMadeIn_ = frame_;
            askedSizes_.erase(exact);
            if (it != index_.end() && it->second->used != frame_) evict(it->second);
            want.exactly(std::move(exact), w, h);
        }
    }
    return nullptr;
}

bool TextureCache::steadySize(const std::string& exact) {
    if (askedSizes_.size() > 1024) askedSizes_.clear();
    auto asked = askedSizes_.try_emplace(exact, Asked{frame_, frame_}).first;
    if (asked->second.last + 1 < frame_) asked->second.first = frame_;  // a gap: count afresh
    asked->second.last = frame_;
    return frame_ - asked->second.first >= kSteadyFrames;
}

const TextureCache::Image* TextureCache::takeJob(Source& src, JobMap::iterator job, Want& want) {
    Job& j = *job->second;
    j.asked = frame_;
    Raster ready;
    {
        std::unique_lock lock(mutex_);
        // Art made ahead that the worker is making is waited for: that costs less than making it
        // again here. Not started yet, it is made here instead.
        if (j.prefetch && !j.started) std::erase(queue_, job->second);
        else if (j.prefetch) finished_.wait(lock, [&] { return j.done; });
        // A sharper raster is taken up from the picture after the one that asked for it, so every
        // drawing of the art in one picture comes from the same raster.
        if (j.done && (j.prefetch || j.queuedIn < frame_)) std::swap(ready, j.result);
    }
    if (j.prefetch) {
        prefetchBytes_ -= 4ull * j.width * j.height;
        if (!ready.part) {
            // The worker could not make it: made here as at first sight.
            want.exactly(j.key, j.width, j.height);
            jobs_.erase(job);
            return nullptr;
        }
    }
    if (!ready.part) return nullptr;
    const std::string exact = j.key, stepped = j.stepped;
    jobs_.erase(job);
    // The stepped raster served until now goes, unless this picture drew it elsewhere.
    if (auto it = index_.find(stepped); it != index_.end() && it->second->used != frame_) evict(it->second);
    return install(src, exact, ready, true);
}

TextureCache::Image TextureCache::make(Source& src, std::string_view asset, const Want& want) {
    const bool crop = windowMode_ && !want.whole;
    // Window art is what a later run asks for again at the same window size.
    const bool kept = disk_ && windowMode_ && src.svg;
    Raster r = kept ? prepareCached(disk_.get(), diskKey(src, want.width, want.height, crop), *src.bytes, src.svg,
                                    want.width, want.height, crop, alphaFormat_, opaqueFormat_)
                    : prepare(*src.bytes, src.svg, want.width, want.height, crop, windowMode_ ? alphaFormat_ : 0,
                              windowMode_ ? opaqueFormat_ : 0);
    const Image* img = r.part ? install(src, want.key, r, want.exact || !windowMode_ || !src.svg) : nullptr;
    if (!img) {
        r.free();
        Log::warning("cannot make a texture of " + fileName(asset) + ": " + SDL_GetError());
        src.missing = true;
        return {};
    }
    return *img;
}

std::shared_ptr<TextureCache::Job> TextureCache::newJob(Source& src, const std::string& key, int w, int h,
                                                        bool whole) {
    auto job = std::make_shared<Job>();
    job->key = key;
    job->bytes = src.bytes;
    job->svg = true;
    job->whole = whole;
    job->crop = !whole;
    job->width = w;
    job->height = h;
    job->alphaFormat = alphaFormat_;
    job->opaqueFormat = opaqueFormat_;
    if (disk_) {
        job->disk = disk_;
        job->diskKey = diskKey(src, w, h, job->crop);
    }
    job->asked = frame_;
    return job;
}

bool TextureCache::prefetch(std::string_view asset, float pixelW, float pixelH, bool whole) {
    if (!policy_.rasterWorker || !windowMode_ || pixelW == 0 || pixelH == 0) return false;
    Source& src = source(asset);
    if (src.missing || !src.svg || src.rasters > 0) return false;
    // The same whole pixels get() asks for when it is drawn at this size.
    const int w = wholePixels(pixelW), h = wholePixels(pixelH);
    std::string exact = exactKey(src.name, w, h, whole);
    if (index_.count(exact) || jobs_.count(exact)) return false;
    const size_t bytes = 4ull * w * h;
    // Made ahead it is a surface, not a texture, until drawn, so it adds nothing to the textures'
    // peak; what waits is held to one budget's worth.
    if (prefetchBytes_ + bytes > memory_->budget()) return false;
    auto job = newJob(src, exact, w, h, whole);
    job->prefetch = true;
    prefetchBytes_ += bytes;
    jobs_.emplace(std::move(exact), job);
    queue(std::move(job));
    return true;
}

void TextureCache::queue(std::shared_ptr<Job> job) {
    startWorker();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TextureCache::dropJob(Job& job) {
    std::lock_guard lock(mutex_);
    job.cancelled = true;
    job.result.free();
}

void TextureCache::startWorker() {
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
}

void TextureCache::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        if (job->cancelled) continue;
        job->started = true;
        ++running_;
        lock.unlock();
        Raster r = prepareCached(job->disk.get(), job->diskKey, *job->bytes, job->svg, job->width, job->height,
                                 job->crop, job->alphaFormat, job->opaqueFormat);
        lock.lock();
        --running_;
        if (job->cancelled || !r.part) {
            r.free();
            job->cancelled = true;
        } else {
            job->result = r;
        }
        job->done = true;
        finished_.notify_all();
    }
}

void TextureCache::waitForRasters() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TextureCache::cancelJobs() {
    std::lock_guard lock(mutex_);
    for (auto& [key, job] : jobs_) {
        job->cancelled = true;
        job->result.free();
    }
    jobs_.clear();
    queue_.clear();
    prefetchBytes_ = 0;
}

void TextureCache::evict(std::list<Entry>::iterator it) {
    if (auto src = sources_.find(it->key.substr(0, it->key.find('#'))); src != sources_.end()) --src->second.rasters;
    SDL_DestroyTexture(it->image.texture);
    if (it->image.texture2) SDL_DestroyTexture(it->image.texture2);
    bytes_ -= it->bytes;
    memory_->destroyed(it->bytes);
    index_.erase(it->key);
    lru_.erase(it);
    ++heldChanges_;
}

void TextureCache::dropUnusedSince(uint64_t frame) {
    // Art made ahead for the scene that went.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (!it->second->prefetch) {
            ++it;
            continue;
        }
        prefetchBytes_ -= 4ull * it->second->width * it->second->height;
        dropJob(*it->second);
        it = jobs_.erase(it);
    }
    dropUndrawnSince(frame);
}

void TextureCache::releaseRaster(uint64_t serial) {
    if (serial == 0) return;
    for (auto it = lru_.begin(); it != lru_.end(); ++it)
        if (it->image.serial == serial) return evict(it);
}

void TextureCache::dropUndrawnSince(uint64_t frame) {
    for (auto it = lru_.begin(); it != lru_.end();) {
        auto next = std::next(it);
        if (it->used < frame) evict(it);
        it = next;
    }
}

void TextureCache::release(std::string_view asset) {
    const std::string prefix = fileName(asset) + '#';
    for (auto it = lru_.begin(); it != lru_.end();) {
        auto next = std::next(it);
        if (it->key.starts_with(prefix)) evict(it);
        it = next;
    }
}

void TextureCache::clear() {
    cancelJobs();
    askedSizes_.clear();
    while (!lru_.empty()) evict(std::prev(lru_.end()));
}

}  // namespace engine
