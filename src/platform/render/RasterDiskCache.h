#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace engine {

// Window art rasterised in an earlier run, kept in files of the per-user cache folder, so a start
// draws its first picture from a read instead of rasterising vector art again. An entry is one file
// named after its key: a header (magic, version, the whole key, the raster's layout, a checksum of
// both and of the pixels) and the pixels as the texture takes them. An entry that does not match
// what is asked for in every field, down to its checksum, or that is not a plain file, is ignored
// and made again. Entries are written on a thread of their own, each into a temporary file renamed
// over its name, so a reader finds a whole entry or none; past the size bound the least recently
// used go.
class RasterDiskCache {
public:
    static constexpr uint64_t kDefaultBound = 64ull << 20;
    // Raises when what is stored or how it is made changes: older entries are then ignored.
    static constexpr uint32_t kVersion = 2;

    // What a raster is made of and how: any change is another entry.
    struct Key {
        uint64_t content = 0;      // hash() of the asset file's bytes
        uint64_t contentSize = 0;  // and their number
        int width = 0, height = 0;  // asked for (height 0: the art's own proportions)
        uint32_t flags = 0;         // kCrop, kProbe
        uint32_t alphaFormat = 0, opaqueFormat = 0;  // what the art is converted to (0: as rasterised)
    };
    static constexpr uint32_t kCrop = 1;   // cropped to its content
    static constexpr uint32_t kProbe = 2;  // only the size the rasteriser gives: no pixels
    // The raster's own layout: its size, the rectangles its one or two parts were cut from, opacity.
    struct Layout {
        int width = 0, height = 0;
        int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
        int crop2X = 0, crop2Y = 0, crop2W = 0, crop2H = 0;
        bool opaque = false;
    };
    // A raster as stored: the parts are 32-bit surfaces (none for a probe, part2 optional).
    struct Raster {
        Layout layout;
        SDL_Surface* part = nullptr;
        SDL_Surface* part2 = nullptr;
    };

    // Entries live in `folder` (made when first written); together they stay within `bound` bytes.
    explicit RasterDiskCache(std::filesystem::path folder, uint64_t bound = kDefaultBound);
    // Writes what is still queued.
    ~RasterDiskCache();
    RasterDiskCache(const RasterDiskCache&) = delete;
    RasterDiskCache& operator=(const RasterDiskCache&) = delete;

    // The raster stored under `key`, its surfaces the caller's to free; false when there is no sound
    // entry. Safe from any thread.
    bool load(const Key& key, Raster& out);
    // Queues the raster to be written under `key` (its pixels are copied here). Safe from any thread.
    void store(const Key& key, const Raster& raster);
    // Blocks until everything queued is written.
    void flush();

    // The file an entry of `key` lives in.
    std::filesystem::path pathOf(const Key& key) const;
    const std::filesystem::path& folder() const { return folder_; }
    uint64_t hits() const { return hits_; }
    // Entries found but not taken: damaged, stale, or not a plain file.
    uint64_t rejected() const { return rejected_; }
    uint64_t written() const { return written_; }

    // A fast 64-bit hash of bytes (content keys and checksums; not for anything adversarial).
    static uint64_t hash(const void* data, size_t bytes, uint64_t seed = 0);

private:
    struct Write {
        std::filesystem::path path;
        std::vector<uint8_t> bytes;
    };
    void work();
    bool write(const Write& w);
    // Removes the least recently used entries until `target` bytes are left, and temporary files left
    // by runs that died mid-write.
    void prune(uint64_t target);

    std::filesystem::path folder_;
    uint64_t bound_;
    uint64_t held_ = 0;  // bytes of entries, counted once the first write lists the folder (writer only)
    bool counted_ = false;
    std::atomic<uint64_t> hits_{0}, rejected_{0}, written_{0};

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Write> queue_;
    size_t queuedBytes_ = 0;
    bool busy_ = false, stop_ = false;
    std::thread writer_;
};

}  // namespace engine
