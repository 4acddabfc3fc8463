#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/TextureMemory.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Turned and mirrored drawings kept, for the software renderer, which otherwise resamples the whole
// picture on every draw of it. An entry is the renderer's own turned picture of the part (made once by
// the renderer itself, into a texture of its own), so drawing it as a plain copy puts down the same
// pixels a turned draw would. Entries count against the shared texture budget, and a drawing that
// turns on keeps only the angle it is at.
class TurnedArt {
public:
    TurnedArt(SDL_Renderer* renderer, std::shared_ptr<TextureMemory> memory);
    ~TurnedArt();
    TurnedArt(const TurnedArt&) = delete;
    TurnedArt& operator=(const TurnedArt&) = delete;

    // A texture holding what SDL_RenderCopyExF(texture, from, to, angle, pivot, flip) draws, and
    // where its top-left pixel lands; null when it cannot be made (the caller draws turned).
    struct Picture {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;
    };
    // `serial`: the raster `texture` holds (TextureCache::Image::serial), so a texture made again at
    // the same address is not taken for the old one.
    Picture get(SDL_Texture* texture, uint64_t serial, const int from[4], float toX, float toY, float toW, float toH,
                double angleSdl, float pivotX, float pivotY, bool flipX);

    void setFrame(uint64_t frame) { frame_ = frame; }
    void clear();
    size_t size() const { return lru_.size(); }
    uint64_t made() const { return made_; }

private:
    struct Entry {
        std::string key;
        std::string id;  // the drawing whatever its turn: its raster, part, size and mirroring
        SDL_Texture* texture = nullptr;
        int dx = 0, dy = 0, w = 0, h = 0;  // from the drawing's whole-pixel corner
        size_t bytes = 0;
        uint64_t used = 0;
    };
    void evict(std::list<Entry>::iterator it);

    SDL_Renderer* renderer_;
    std::shared_ptr<TextureMemory> memory_;
    int holderId_ = -1;
    uint64_t frame_ = 0, made_ = 0;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
