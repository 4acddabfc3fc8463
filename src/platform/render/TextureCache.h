#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/render/RasterDiskCache.h"
#include "platform/render/RasterPolicy.h"
#include "platform/render/TextureMemory.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

// Images from the asset folder as renderer textures. SVG art is rasterised at the pixel size the
// screen asks for, rounded up to a size step, so a resized window gets crisp art again without
// re-rasterising every frame. The textures count against a TextureMemory budget.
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
        // Tells rasters apart: no two made in the process share it (0: none), so two drawings with
        // the same serial draw the same pixels.
        uint64_t serial = 0;
        // Drawings at this size go on being served from this raster: it is of exactly their size,
        // or the art has one raster only, or all art is stepped (not window art). A stepped raster
        // in window art gives way to an exact one once the size holds.
        bool lasting = false;
        bool cropped() const { return cropW != width || cropH != height; }
    };

    // A sixth of a second: sizes that animate (a pulse, a popup) keep sharing the stepped rasters.
    static constexpr uint64_t kSteadyFrames = 10;
    // With a budget of its own, or sharing `memory` with other caches of the same renderer.
    explicit TextureCache(SDL_Renderer* renderer, size_t budgetBytes = TextureMemory::kDefaultBudget);
    TextureCache(SDL_Renderer* renderer, std::shared_ptr<TextureMemory> memory);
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

    // In window art, a raster held of exactly the size asked or up to `slack` pixels off either way,
    // marked drawn; null when none is. A drawing scaled down from its full size (a panel fading out
    // as it shrinks) finds the raster its full size was drawn from, though its size on whole pixels,
    // scaled back, comes out a pixel or so apart.
    const Image* heldNear(std::string_view asset, float pixelW, float pixelH, bool whole, int slack);
    // Whether the raster get() would serve at this size is opaque all over (1 or 0), asked of what is
    // held without marking it drawn; -1 when no such raster is held.
    int heldOpaque(std::string_view asset, float pixelW, float pixelH);
    // Width over height of the asset's own size, 1 when unknown.
    float aspect(std::string_view asset);
    // Whether the last raster made of the asset was opaque all over: 1 or 0, -1 before the first.
    int opaqueArt(std::string_view asset);

    void clear();
    // Drops every raster of `asset`.
    void release(std::string_view asset);
    // Drops the one raster with this serial (Image::serial), if it is still held.
    void releaseRaster(uint64_t serial);
    // Drops every texture not drawn since `frame`, keeping the art made ahead for later pictures.
    void dropUndrawnSince(uint64_t frame);
    size_t size() const { return lru_.size(); }
    size_t bytes() const { return bytes_; }
    // Rasters made so far (each costs the rasteriser's time).
    uint64_t made() const { return made_; }
    const TextureMemory& memory() const { return *memory_; }

    // Frames stamp what they use; the drawing of one frame is never evicted while it lasts.
    void setFrame(uint64_t frame);
    // Drops every texture not used since `frame` (after a scene change: the old scene's art).
    void dropUnusedSince(uint64_t frame);

    // How art is made and kept (see RasterPolicy). In window art, a size asked for in kSteadyFrames
    // frames running gets a raster of exactly that size, copied rather than scaled when drawn; that
    // raster is made on the worker thread where the policy has one, the stepped raster serving until
    // it is ready. A change of art or format drops every raster.
    void setPolicy(const RasterPolicy& policy);
    const RasterPolicy& policy() const { return policy_; }
    // The policy with window art on or off.
    void setWindowMode(bool on);
    bool windowMode() const { return windowMode_; }
    // Blocks until the exact-size rasters asked for so far are made (they are used from the next
    // get() on).
    void waitForRasters();

    // In a window, starts making on the worker the raster of art not yet shown that a later picture
    // may draw at pixelW x pixelH (a hidden panel, a tutorial's next page), so showing it costs
    // no rasterising. The raster becomes a texture only when first drawn, so nothing held is
    // dropped for it; what waits undrawn is held to the size of the budget. Returns whether it
    // was queued.
    bool prefetch(std::string_view asset, float pixelW, float pixelH, bool whole = false);
    // Rasters queued by prefetch() and not drawn yet.
    size_t prefetched() const { return prefetchBytes_; }

    // Window art is read from and kept in `disk` (null: rasterised every run). Set before the first
    // drawing.
    void setDiskCache(std::shared_ptr<RasterDiskCache> disk);
    const std::shared_ptr<RasterDiskCache>& diskCache() const { return disk_; }

    // The raster width a drawing of `needed` pixels is served at.
    static int bucket(float needed);

private:
    // The raster get() makes when nothing held serves it: its key and size (height 0: the
    // rasteriser's own proportions).
    struct Want {
        std::string key;
        int width = 0, height = 0;
        bool whole = false;
        bool exact = false;
        void exactly(std::string k, int w, int h) { key = std::move(k), width = w, height = h, exact = true; }
    };
    struct Source {
        std::shared_ptr<const std::string> bytes;  // file content; null when missing
        bool svg = false;
        float aspect = 1;
        bool missing = false;
        int opaque = -1;
        int rasters = 0;  // held in the cache
        std::string name;  // the file name its rasters' keys begin with
        uint64_t hash = 0;  // of the bytes, for the disk cache's keys (0: not worked out yet)
    };
    // A raster before it becomes textures: one surface, or the two bands of a cropped one.
    struct Raster {
        Image image;  // without textures
        SDL_Surface* part = nullptr;
        SDL_Surface* part2 = nullptr;
        size_t bytes() const;
        void free();
    };
    struct Entry {
        std::string key;
        Image image;
        size_t bytes = 0;
        uint64_t used = 0, made = 0;
    };
    // An exact-size raster being made on the worker.
    struct Job {
        std::string key, stepped;  // its key, and the stepped raster's it replaces
        std::shared_ptr<const std::string> bytes;
        bool svg = false, whole = false, crop = false;
        int width = 0, height = 0;
        uint32_t alphaFormat = 0, opaqueFormat = 0;
        std::shared_ptr<RasterDiskCache> disk;  // where the raster is looked for first and kept
        RasterDiskCache::Key diskKey;
        uint64_t asked = 0;  // the last frame that asked for it (main thread only)
        uint64_t queuedIn = 0;  // the frame that queued it
        bool prefetch = false;  // made before anything drew it: kept until drawn or the scene goes
        // Under the mutex:
        bool started = false, done = false, cancelled = false;
        Raster result;
    };

    using JobMap = std::unordered_map<std::string, std::shared_ptr<Job>>;

    Source& source(std::string_view asset);
    // The raster under `key`, marked drawn in this frame; null when none is held.
    const Image* held(const std::string& key);
    // The stepped raster width a drawing of pixelW x pixelH is served at (0 for art that is not SVG).
    int steppedWidth(const Source& src, float pixelW, float pixelH);
    // Window art: the raster of exactly the drawing's size when there is one. Otherwise `want` may be
    // turned to that size (art seen first, a steady size without a worker), or a job queued for it.
    const Image* exactRaster(Source& src, std::string_view asset, float pixelW, float pixelH, Want& want);
    // Counts one more frame asking for `exact`; true once the size has held for kSteadyFrames.
    bool steadySize(const std::string& exact);
    // Takes up the worker's raster of `job` when it is due, or turns `want` to its size when the
    // worker could not make art asked for ahead.
    const Image* takeJob(Source& src, JobMap::iterator job, Want& want);
    // Rasterises `want` here; a failure marks the asset missing.
    Image make(Source& src, std::string_view asset, const Want& want);
    std::shared_ptr<Job> newJob(Source& src, const std::string& key, int w, int h, bool whole);
    // The size the rasteriser gives the asset at its probing width, from the disk cache when it knows.
    bool probe(Source& src, const std::string& bytes, int& w, int& h);
    // `alphaFormat` and `opaqueFormat`: what art with and without transparent pixels is kept in (0:
    // as rasterised).
    static Raster prepare(const std::string& bytes, bool svg, int width, int height, bool crop,
                          uint32_t alphaFormat = 0, uint32_t opaqueFormat = 0);
    // prepare(), or the same raster read from `disk` under `key`; one made is given to it to keep.
    static Raster prepareCached(RasterDiskCache* disk, const RasterDiskCache::Key& key, const std::string& bytes,
                                bool svg, int width, int height, bool crop, uint32_t alphaFormat, uint32_t opaqueFormat);
    RasterDiskCache::Key diskKey(Source& src, int width, int height, bool crop) const;
    Image upload(Raster& r);
    const Image* install(Source& src, const std::string& key, Raster& r, bool lasting);
    void evict(std::list<Entry>::iterator it);
    void startWorker();
    void cancelJobs();
    void queue(std::shared_ptr<Job> job);
    void dropJob(Job& job);
    void work();

    SDL_Renderer* renderer_;
    std::shared_ptr<TextureMemory> memory_;
    int holderId_ = -1;
    size_t bytes_ = 0;
    uint64_t frame_ = 0, made_ = 0;
    bool ownsMemory_ = false;
    RasterPolicy policy_;
    bool windowMode_ = true;                        // policy_.windowArt
    uint32_t alphaFormat_ = 0, opaqueFormat_ = 0;  // from policy_.outputFormat, in window art
    int outputW_ = 0, outputH_ = 0;
    struct Asked {
        uint64_t first = 0, last = 0;  // the frames a size has been asked for without a gap
    };
    std::unordered_map<std::string, Asked> askedSizes_;
    uint64_t exactMadeIn_ = ~0ull;
    size_t prefetchBytes_ = 0;  // without a worker, one exact raster a frame
    std::filesystem::path folder_;
    std::shared_ptr<RasterDiskCache> disk_;
    std::unordered_map<std::string, Source> sources_;
    // The sources by the asset names drawing calls give, so a call finds its source without building
    // the file name again.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Source*, NameHash, std::equal_to<>> byAsset_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    // The raster a drawing's source, size and kind found held last, so a picture that asks for the
    // same art frame after frame builds and hashes no key string. Good while no raster has come or
    // gone since (`heldChanges_`).
    struct Asking {
        const Source* src = nullptr;
        int width = 0, height = 0;  // the exact size, or the stepped width and 0
        bool whole = false, exact = false;
        bool operator==(const Asking&) const = default;
    };
    struct AskingHash {
        size_t operator()(const Asking& a) const {
            uint64_t h = reinterpret_cast<uintptr_t>(a.src);
            h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(a.width);
            h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(a.height);
            h = h * 0x9E3779B97F4A7C15ull ^ (a.whole ? 1u : 0u) ^ (a.exact ? 2u : 0u);
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_map<Asking, std::list<Entry>::iterator, AskingHash> lastFound_;
    uint64_t heldChanges_ = 0, lastFoundAt_ = 0;
    // The held raster `it`, marked drawn in this frame and remembered for `asking`.
    const Image* found(const Asking& asking, std::list<Entry>::iterator it);

    JobMap jobs_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stop_ = false;
    size_t running_ = 0;
    std::thread worker_;
};

}  // namespace engine
