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
// re-rasterising every frame. Past a byte budget the least recently used textures are dropped, but
// never one drawn in the current frame.
class TextureCache {
public:
    struct Image {
        SDL_Texture* texture = nullptr;  // null when the asset is missing
        int width = 0, height = 0;       // of the whole raster
        // A raster that is mostly transparent keeps only the part with content (and a transparent
        // pixel around it): the texture is this rectangle of the raster.
        int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
        // Art with its content in two bands and nothing between (a frame along the top and along the
        // bottom) keeps the second band in a texture of its own: this rectangle of the raster.
        SDL_Texture* texture2 = nullptr;
        int crop2X = 0, crop2Y = 0, crop2W = 0, crop2H = 0;
        bool opaque = false;  // every pixel fully opaque
        bool cropped() const { return cropW != width || cropH != height; }
    };

    static constexpr size_t kDefaultBudget = 5u << 20;
    // A sixth of a second: sizes that animate (a pulse, a popup) keep sharing the stepped rasters.
    static constexpr uint64_t kSteadyFrames = 10;
    explicit TextureCache(SDL_Renderer* renderer, size_t budgetBytes = kDefaultBudget);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The folder asset names are looked up in. Defaults to defaultFolder().
    void setFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    // The source tree's assets when they are there, else <executable dir>/../assets.
    static std::filesystem::path defaultFolder();

    // An image for drawing at pixelW x pixelH. "tile_1" and "tile_1.svg" name the same file.
    // A missing or unreadable asset is logged once and returns an Image without texture. `whole`
    // asks for the raster uncropped (for drawing that maps texture coordinates itself).
    Image get(std::string_view asset, float pixelW, float pixelH, bool whole = false);

    // Width over height of the asset's own size, 1 when unknown.
    float aspect(std::string_view asset);

    void clear();
    size_t size() const { return lru_.size(); }
    size_t bytes() const { return bytes_; }
    size_t peakBytes() const { return peak_; }

    // Frames stamp what they use; the drawing of one frame is never evicted while it lasts.
    void setFrame(uint64_t frame) { frame_ = frame; }
    // Drops every texture not used since `frame` (after a scene change: the old scene's art).
    void dropUnusedSince(uint64_t frame);

    // On (the default), art is prepared for a window: a raster more than half transparent keeps only
    // its content, and a size asked for in kSteadyFrames frames running gets a raster of exactly that
    // size, copied
    // rather than scaled when drawn. Off keeps the stepped, whole rasters headless screenshots have
    // always been drawn from.
    void setWindowMode(bool on) { windowMode_ = on; }
    bool windowMode() const { return windowMode_; }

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
        size_t bytes = 0;
        uint64_t used = 0;
    };

    Source& source(std::string_view asset);
    Image rasterise(const Source& src, int width, int height, bool whole);
    void evict(std::list<Entry>::iterator it);

    SDL_Renderer* renderer_;
    size_t budget_;
    size_t bytes_ = 0, peak_ = 0;
    uint64_t frame_ = 0;
    bool windowMode_ = true;
    struct Asked {
        uint64_t first = 0, last = 0;  // the frames a size has been asked for without a gap
    };
    std::unordered_map<std::string, Asked> askedSizes_;
    uint64_t exactMadeIn_ = ~0ull;  // one exact raster a frame: a screen full of new sizes is spread out
    std::filesystem::path folder_;
    std::unordered_map<std::string, Source> sources_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
