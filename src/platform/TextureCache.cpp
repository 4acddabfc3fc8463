#include "platform/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/AssetFolder.h"
#include "platform/log.h"

namespace engine {

namespace {

std::string fileName(std::string_view asset) {
    std::string name(asset);
    if (std::filesystem::path(name).extension().empty()) name += ".svg";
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

SDL_Surface* decode(const std::string& bytes, bool svg, int width) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = svg ? IMG_LoadSizedSVG_RW(rw, width, 0) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    return s;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, size_t capacity)
    : renderer_(renderer), capacity_(std::max<size_t>(capacity, 1)), folder_(defaultFolder()) {}

TextureCache::~TextureCache() { clear(); }

void TextureCache::setFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    clear();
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
    int step = std::max(16, pow2 / 8);
    return (n + step - 1) / step * step;
}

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

TextureCache::Image TextureCache::rasterise(const Source& src, int width) {
    Image img;
    SDL_Surface* s = decode(src.bytes, src.svg, width);
    if (!s) return img;
    img.texture = SDL_CreateTextureFromSurface(renderer_, s);
    img.width = s->w;
    img.height = s->h;
    SDL_FreeSurface(s);
    if (img.texture) {
        SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(img.texture, SDL_ScaleModeLinear);
    }
    return img;
}

TextureCache::Image TextureCache::get(std::string_view asset, float pixelW, float pixelH) {
    Source& src = source(asset);
    if (src.missing) return {};
    // Raster width that covers both sides of the drawing even when it is stretched.
    int width = src.svg ? bucket(std::max(std::abs(pixelW), std::abs(pixelH) * src.aspect)) : 0;
    std::string key = fileName(asset) + '#' + std::to_string(width);
    if (auto it = index_.find(key); it != index_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->image;
    }
    Image img = rasterise(src, width);
    if (!img.texture) {
        Log::warning("cannot make a texture of " + fileName(asset) + ": " + SDL_GetError());
        src.missing = true;
        return {};
    }
    lru_.push_front({key, img});
    index_[key] = lru_.begin();
    while (lru_.size() > capacity_) {
        SDL_DestroyTexture(lru_.back().image.texture);
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
    return img;
}

void TextureCache::clear() {
    for (auto& e : lru_) SDL_DestroyTexture(e.image.texture);
    lru_.clear();
    index_.clear();
}

}  // namespace engine
