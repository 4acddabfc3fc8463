/*
 * Keeps rasters as checksummed files, one per key, and gives them back as SDL surfaces. `store`
 * builds a header, copies the pixels behind it on the calling thread and queues the bytes; the
 * writer thread, started by the first queued entry, puts them in the folder and prunes it by age.
 * `load` runs wholly on its caller's thread and takes no lock, since finished files appear by
 * rename. Both sides share `headerFor`, `plausible` and `checksumOf`, so what one writes the other
 * accepts. The queue, its byte count and the stop and busy flags are guarded by `mutex_`; the
 * folder's byte total belongs to the writer alone.
 */
#include "platform/render/RasterDiskCache.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/render/ImageLibrary.h"
#include "platform/storage/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'P', 'T', 'R', 'A', 'S', 'T', 'E', 'R'};
constexpr const char* kSuffix = ".raster";
// Temporary names lack the suffix above, so `prune` does not count a half-written file as an
// entry.
constexpr const char* kTemporaryPrefix = ".tmp-";
// Larger than any window's raster: a header claiming more is damaged.
constexpr int kLargestSide = 16384;
// What waits to be written is bounded too: past it a raster is simply not kept.
constexpr size_t kMostQueued = 48u << 20;

// The rasteriser's build: an upgrade of the libraries may draw the same art a pixel apart.
uint32_t rasteriserVersion() {
    // Worked out once, on first use; a function-local static is initialised by one thread while
    // others wait, which matters because `load` and `store` may run on several.
    static const uint32_t version = [] {
        SDL_version sdl;
        // Asks the SDL library that is running, not the headers compiled against, so a replaced
        // shared library changes the result too.
        SDL_GetVersion(&sdl);
        const uint64_t parts[] = {uint64_t(sdl.major) << 16 | uint64_t(sdl.minor) << 8 | sdl.patch,
                                  ImageLibrary::identity()};
        return static_cast<uint32_t>(RasterDiskCache::hash(parts, sizeof parts));
    }();
    return version;
}

// Fixed-size fields only, so it is read and written as it lies in memory (the cache is this
// machine's own).
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t rasteriser;
    uint64_t content, contentSize;
    int32_t keyWidth, keyHeight;
    uint32_t flags, alphaFormat, opaqueFormat;
    int32_t width, height;
    int32_t crop[8];
    uint32_t opaque;
    int32_t partW[2], partH[2];
    uint32_t partFormat[2];
    uint32_t parts;
    // Without this field `parts` would end at byte 124 and the compiler would put 4 bytes of
    // padding before the 8-byte `payload`.
    uint32_t unused;  // 0: no padding, so the bytes checked are the fields
    uint64_t payload;
    uint64_t checksum;  // of this header (with the field 0) and the pixels
};
static_assert(sizeof(Header) == 144, "no padding between the fields");

// Fills just the fields that come from the key. The rest stay 0, which `plausible` needs for
// `unused` and for a probe's `parts` and `payload`, and which keeps the slots of an absent second
// part the same in each file.
Header headerFor(const RasterDiskCache::Key& key) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = RasterDiskCache::kVersion;
    h.rasteriser = rasteriserVersion();
    h.content = key.content;
    h.contentSize = key.contentSize;
    h.keyWidth = key.width;
    h.keyHeight = key.height;
    h.flags = key.flags;
    h.alphaFormat = key.alphaFormat;
    h.opaqueFormat = key.opaqueFormat;
    return h;
}

// A file name is only a 64-bit hash of the key, so two keys could share one; comparing the fields
// themselves turns that into a miss instead of the wrong picture.
bool sameKey(const Header& a, const Header& b) {
    return std::memcmp(a.magic, b.magic, sizeof a.magic) == 0 && a.version == b.version &&
           a.rasteriser == b.rasteriser && a.content == b.content && a.contentSize == b.contentSize &&
           a.keyWidth == b.keyWidth && a.keyHeight == b.keyHeight && a.flags == b.flags &&
           a.alphaFormat == b.alphaFormat && a.opaqueFormat == b.opaqueFormat;
}

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The header's own claims hold together: sizes within bounds, parts inside the raster, pixels as
// many as it says.
bool plausible(const Header& h) {
    // The test of `parts` comes before the loop below, which uses it to index arrays made for two.
    if (!within(h.width, 1, kLargestSide) || !within(h.height, 1, kLargestSide) || h.parts > 2 || h.opaque > 1 ||
        h.unused != 0)
        return false;
    // A probe carries a size and nothing else; an entry of any other kind must have at least one
    // part.
    if ((h.flags & RasterDiskCache::kProbe) != 0) return h.parts == 0 && h.payload == 0;
    if (h.parts == 0) return false;
    uint64_t pixels = 0;
    for (uint32_t i = 0; i < h.parts; ++i) {
        // Each part has four numbers in `crop`, the second starting at index 4. Width and height
        // are checked first, so `h.width - w` cannot go negative: in a raster 100 wide, a part 30
        // wide may start at 0 to 70.
        const int x = h.crop[4 * i], y = h.crop[4 * i + 1], w = h.crop[4 * i + 2], ht = h.crop[4 * i + 3];
        if (!within(w, 1, h.width) || !within(ht, 1, h.height) || !within(x, 0, h.width - w) ||
            !within(y, 0, h.height - ht) || h.partW[i] != w || h.partH[i] != ht)
            return false;
        if (SDL_BYTESPERPIXEL(h.partFormat[i]) != 4 || SDL_ISPIXELFORMAT_FOURCC(h.partFormat[i])) return false;
        pixels += uint64_t(w) * uint64_t(ht);
    }
    // One part of 30 by 20 is 600 pixels, so the payload must be 2400 bytes. With the side limit
    // the sum stays far inside 64 bits.
    return h.payload == 4 * pixels;
}

// The header is taken by value, so zeroing its checksum leaves the caller's intact. Each hash
// seeds the next, which makes the result depend on the order of the parts.
uint64_t checksumOf(Header h, const std::vector<iovec>& pixels) {
    h.checksum = 0;
    uint64_t sum = RasterDiskCache::hash(&h, sizeof h);
    for (const iovec& v : pixels) sum = RasterDiskCache::hash(v.iov_base, v.iov_len, sum);
    return sum;
}

// Fills all the buffers from offset `at`, or returns false on an error or an early end of file. It
// moves along a copy of the list, because the caller still needs the original pointers and lengths
// for the checksum.
bool readWhole(int fd, const std::vector<iovec>& parts, off_t at) {
    std::vector<iovec> left = parts;
    size_t next = 0;
    while (next < left.size()) {
        const ssize_t n = ::preadv(fd, left.data() + next, static_cast<int>(left.size() - next), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        // A read may stop anywhere. With buffers of 2400 and 800 bytes and 2600 read, the first is
        // finished and the second moves on by 200, leaving 600 for the next call.
        for (size_t done = static_cast<size_t>(n); next < left.size() && done > 0;) {
            iovec& v = left[next];
            const size_t take = std::min(done, v.iov_len);
            v.iov_base = static_cast<char*>(v.iov_base) + take;
            v.iov_len -= take;
            done -= take;
            if (v.iov_len == 0) ++next;
        }
    }
    return true;
}

}  // namespace

uint64_t RasterDiskCache::hash(const void* data, size_t bytes, uint64_t seed) {
    // Words mixed one at a time with a multiply and a rotation; fast enough to check a full-screen raster
    // in a fraction of a millisecond.
    constexpr uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
    const auto* p = static_cast<const uint8_t*>(data);
    // The length goes into the starting value, so inputs that differ only in trailing zero bytes
    // start from different states.
    uint64_t h = seed ^ (bytes * k1);
    auto mix = [&](uint64_t w) {
        w *= k2;
        w = (w << 31) | (w >> 33);
        w *= k1;
        h ^= w;
        h = ((h << 27) | (h >> 37)) * 5 + 0x52DCE729;
    };
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        // Copied rather than read through a cast pointer, as the data may not be aligned to 8
        // bytes.
        std::memcpy(&w, p + i, 8);
        mix(w);
    }
    uint64_t tail = 0;
    // The last 0 to 7 bytes are packed lowest first: 01 02 03 becomes 0x030201.
    for (size_t j = 0; i + j < bytes; ++j) tail |= uint64_t(p[i + j]) << (8 * j);
    mix(tail);
    h ^= h >> 33;
    h *= k2;
    h ^= h >> 29;
    h *= k1;
    h ^= h >> 32;
    return h;
}

RasterDiskCache::RasterDiskCache(std::filesystem::path folder, uint64_t bound)
    : folder_(std::move(folder)), bound_(bound) {}

RasterDiskCache::~RasterDiskCache() {
    {
        // The flag changes under the lock so the writer cannot miss it between testing its
        // condition and going to sleep. The writer empties the queue before it ends, so the join
        // waits for those writes.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

fs::path RasterDiskCache::pathOf(const Key& key) const {
    // Everything the header's key holds: two builds of the game or of the libraries that share the
    // folder keep entries of their own rather than replacing each other's.
    const uint64_t fields[] = {key.content,      key.contentSize,     uint64_t(uint32_t(key.width)),
                               uint64_t(uint32_t(key.height)), key.flags, key.alphaFormat,
                               key.opaqueFormat, kVersion,            rasteriserVersion()};
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(hash(fields, sizeof fields)), kSuffix);
    return folder_ / name;
}

bool RasterDiskCache::load(const Key& key, Raster& out) {
    // Surfaces already in `out` are forgotten here, not freed; the caller must have released them.
    out = {};
    const fs::path path = pathOf(key);
    // No link is followed and nothing but a plain file read: O_NONBLOCK keeps a FIFO from holding the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is an ordinary miss; other failures, such as a link refused by
        // O_NOFOLLOW, count as rejected.
        if (errno != ENOENT) ++rejected_;
        return false;
    }
    // Surfaces are put into `out` as soon as they are made, so this one exit can free whatever
    // exists at that point; SDL ignores a null surface.
    auto reject = [&] {
        SDL_FreeSurface(out.part);
        SDL_FreeSurface(out.part2);
        out = {};
        ::close(fd);
        ++rejected_;
        return false;
    };
    struct stat st {};
    Header h{};
    // The checks look at the open descriptor, not the path, so they describe the same file that is
    // read even if the writer renames a new one over the name meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(sizeof h)) return reject();
    if (::pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) return reject();
    // Done before any surface is made, so a damaged header cannot cause a large allocation: its
    // claimed payload must also match the file's real size.
    if (!sameKey(h, headerFor(key)) || !plausible(h) ||
        static_cast<uint64_t>(st.st_size) != sizeof h + h.payload)
        return reject();
    std::vector<iovec> pixels;
    SDL_Surface** parts[2] = {&out.part, &out.part2};
    for (uint32_t i = 0; i < h.parts; ++i) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, h.partW[i], h.partH[i], 32, h.partFormat[i]);
        if (!s) return reject();
        *parts[i] = s;
        // Rows lie in the file without gaps, so a surface with padded rows could not be filled by
        // one straight read.
        if (s->pitch != s->w * 4) return reject();
        pixels.push_back({s->pixels, size_t(s->pitch) * size_t(s->h)});
    }
    if (!pixels.empty() && !readWhole(fd, pixels, sizeof h)) return reject();
    if (checksumOf(h, pixels) != h.checksum) return reject();
    // The entry's time says when it was last used: the bound drops the oldest.
    ::futimens(fd, nullptr);
    ::close(fd);
    Layout& l = out.layout;
    l.width = h.width, l.height = h.height;
    l.cropX = h.crop[0], l.cropY = h.crop[1], l.cropW = h.crop[2], l.cropH = h.crop[3];
    l.crop2X = h.crop[4], l.crop2Y = h.crop[5], l.crop2W = h.crop[6], l.crop2H = h.crop[7];
    l.opaque = h.opaque != 0;
    if (h.parts < 2) l.crop2X = l.crop2Y = l.crop2W = l.crop2H = 0;
    ++hits_;
    return true;
}

// Rasters that cannot be kept are dropped without a report. A queued entry is not visible to
// `load` until the writer has renamed it into place.
void RasterDiskCache::store(const Key& key, const Raster& raster) {
    Header h = headerFor(key);
    const Layout& l = raster.layout;
    h.width = l.width, h.height = l.height;
    const int crop[8] = {l.cropX, l.cropY, l.cropW, l.cropH, l.crop2X, l.crop2Y, l.crop2W, l.crop2H};
    std::memcpy(h.crop, crop, sizeof crop);
    h.opaque = l.opaque ? 1 : 0;
    std::vector<iovec> pixels;
    if ((key.flags & kProbe) == 0) {
        for (SDL_Surface* s : {raster.part, raster.part2}) {
            if (!s) break;
            // The pixels are copied as one block, which needs 4-byte pixels, unpadded rows and
            // memory readable without locking the surface.
            if (s->format->BytesPerPixel != 4 || s->pitch != s->w * 4 || SDL_MUSTLOCK(s)) return;
            h.partW[h.parts] = s->w, h.partH[h.parts] = s->h, h.partFormat[h.parts] = s->format->format;
            ++h.parts;
            pixels.push_back({s->pixels, size_t(s->pitch) * size_t(s->h)});
            h.payload += pixels.back().iov_len;
        }
        if (h.parts == 1) std::memset(h.crop + 4, 0, 4 * sizeof(int32_t));
    }
    // This also demands that each part match its crop rectangle, so an uncropped 100 by 80 raster
    // must give 0, 0, 100, 80 as its crop. A non-probe without a first part stops here.
    if (!plausible(h)) return;
    // Must follow every other change to the header, since it covers all the fields.
    h.checksum = checksumOf(h, pixels);
    Write w{pathOf(key), {}};
    {
        std::lock_guard lock(mutex_);
        // Tested before the copy, so a full queue costs no allocation. The lock is then let go, to
        // keep the large copy from holding up the writer.
        if (stop_ || queuedBytes_ + sizeof h + h.payload > kMostQueued) return;
    }
    w.bytes.resize(sizeof h + h.payload);
    std::memcpy(w.bytes.data(), &h, sizeof h);
    size_t at = sizeof h;
    for (const iovec& v : pixels) {
        std::memcpy(w.bytes.data() + at, v.iov_base, v.iov_len);
        at += v.iov_len;
    }
    {
        std::lock_guard lock(mutex_);
        // Asked again because the lock was released; a thread must not be started once the
        // destructor has begun stopping.
        if (stop_) return;
        queuedBytes_ += w.bytes.size();
        queue_.push_back(std::move(w));
        if (!writer_.joinable()) writer_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

void RasterDiskCache::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the writer takes an entry off before writing it, and `busy_`
    // covers that gap.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RasterDiskCache::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, everything written
        Write w = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The disk work runs unlocked so `store` can go on queuing. The entry's bytes stay counted
        // until it is done, as they still occupy memory.
        lock.unlock();
        if (write(w)) ++written_;
        lock.lock();
        queuedBytes_ -= w.bytes.size();
        busy_ = false;
        idle_.notify_all();
    }
}

bool RasterDiskCache::write(const Write& w) {
    std::error_code ec;
    if (!counted_) {
        fs::create_directories(folder_, ec);
        // The bound holds across runs: what earlier ones left counts.
        counted_ = true;
        prune(bound_);
    }
    // Made in the cache folder itself, because a rename replaces a file in one step only within
    // one file system.
    std::string temporary = (folder_ / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < w.bytes.size()) {
        const ssize_t n = ::write(fd, w.bytes.data() + done, w.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // `close` stands first so that the descriptor is released even after a short write; its own
    // failure also discards the file.
    const bool whole = ::close(fd) == 0 && done == w.bytes.size();
    // A rename replaces whatever has the name, a link or a damaged entry, and never writes through it.
    if (!whole || ::rename(temporary.c_str(), w.path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Replacing an entry adds its size again without taking off the old one; the total is put
    // right when `prune` next lists the folder.
    held_ += w.bytes.size();
    // Cutting to three quarters, 48 MiB of the default 64, leaves room so that the following
    // writes need not list the folder each time.
    if (held_ > bound_) prune(bound_ / 4 * 3);
    return true;
}

void RasterDiskCache::prune(uint64_t target) {
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        uint64_t bytes;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        std::error_code e2;
        // `is_regular_file` looks through a link at its target, so links need a test of their own.
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        const auto time = it->last_write_time(e2);
        if (e2) continue;
        if (name.starts_with(kTemporaryPrefix)) {
            // Another run may be writing it still; one that died an hour ago is not.
            if (now - time > std::chrono::hours(1)) fs::remove(p, e2);
            continue;
        }
        // Entries of other builds count too. Their names differ, so this build's loads do not
        // renew them and they age out first.
        if (!name.ends_with(kSuffix)) continue;
        const uint64_t bytes = it->file_size(e2);
        if (e2) continue;
        entries.push_back({p, time, bytes});
        total += bytes;
    }
    if (total > target) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
        for (const Entry& e : entries) {
            if (total <= target) break;
            std::error_code e2;
            // Only a successful removal lowers the total; otherwise the next oldest goes. From 70
            // to a target of 48 with sizes 10, 8 and 6, the total falls to 60, 52 and 46, then
            // stops.
            if (fs::remove(e.path, e2)) total -= e.bytes;
        }
    }
    held_ = total;
}

}  // namespace engine
