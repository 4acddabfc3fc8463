#pragma once
#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Images from the asset folder as renderer textures. SVG art is rasterised at the pixel size the
// screen asks for, rounded up to a size step, so a resized window gets crisp art again without
// re-rasterising every frame. Least recently used textures are dropped past a bound.
class TextureCache {
public:
    struct Image {
        SDL_Texture* texture = nullptr;  // null when the asset is missing
        int width = 0, height = 0;
    };

    explicit TextureCache(SDL_Renderer* renderer, size_t capacity = 384);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The folder asset names are looked up in. Defaults to defaultFolder().
    void setFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    // The source tree's assets when they are there, else <executable dir>/../assets.
    static std::filesystem::path defaultFolder();

    // An image for drawing at pixelW x pixelH. "tile_1" and "tile_1.svg" name the same file.
    // A missing or unreadable asset is logged once and returns an Image without texture.
    Image get(std::string_view asset, float pixelW, float pixelH);

    // Width over height of the asset's own size, 1 when unknown.
    float aspect(std::string_view asset);

    void clear();
    size_t size() const { return lru_.size(); }

    // The raster width a drawing of `needed` pixels is served at.
    static int bucket(float needed);

private:
    struct Source {
        std::string bytes;  // file content; empty when missing
        bool svg = false;
        float aspect = 1;
        bool missing = false;
    };
    struct Entry {
        std::string key;
        Image image;
    };

    Source& source(std::string_view asset);
    Image rasterise(const Source& src, int width);

    SDL_Renderer* renderer_;
    size_t capacity_;
    std::filesystem::path folder_;
    std::unordered_map<std::string, Source> sources_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
