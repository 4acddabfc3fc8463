// Window art kept on disk between runs: a picture drawn from it is the one rasterised, and an entry
// that is damaged, stale or not a plain file is never taken but made again; the folder keeps to its bound.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/RasterDiskCache.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/render/render.h"
#include "platform/render/sprites.h"
#include "platform/storage/Log.h"
#include "platform/ui/ui.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const char* kSolid =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="128" viewBox="0 0 64 128">)"
    R"(<rect width="64" height="128" fill="#3366aa"/><circle cx="32" cy="64" r="20" fill="#ffffff"/></svg>)";
// Leaves along the top and grass along the bottom, nothing between: kept as two cropped bands.
const char* kFrame =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect x="0" y="0" width="100" height="12" fill="#207020"/><circle cx="70" cy="12" r="6" fill="#90e040" )"
    R"(fill-opacity="0.6"/><rect x="10" y="88" width="80" height="12" fill="#40a030"/></svg>)";
const char* kDot =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">)"
    R"(<circle cx="20" cy="20" r="12" fill="#e05050"/></svg>)";

std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".raster") out.push_back(e.path());
    return out;
}

// The largest entry: a raster rather than the small record of an asset's proportions.
fs::path largest(const fs::path& folder) {
    fs::path best;
    for (const fs::path& p : entries(folder))
        if (best.empty() || fs::file_size(p) > fs::file_size(best)) best = p;
    return best;
}

class RasterDiskCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plumtangle_rastercache_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "art");
        std::ofstream(dir_ / "art" / "solid.svg") << kSolid;
        std::ofstream(dir_ / "art" / "frame.svg") << kFrame;
        std::ofstream(dir_ / "art" / "dot.svg") << kDot;
        ASSERT_TRUE(surface_.ok());
        canvas().setWindowMode(true);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Canvas& canvas() { return surface_.canvas(); }
    fs::path folder() const { return dir_ / "cache"; }
    // A run: the art folder read afresh, so nothing of an earlier one is held, with the cache given.
    void newRun(std::shared_ptr<RasterDiskCache> disk) {
        canvas().setAssetFolder(dir_ / "art");
        canvas().textures().setDiskCache(std::move(disk));
        canvas().textures().setFrame(1);
    }
    std::vector<Uint8> pixels() {
        std::vector<Uint8> px(4u * surface_.width() * surface_.height());
        SDL_RenderReadPixels(canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), surface_.width() * 4);
        return px;
    }
    // The first picture of a scene as a window draws it: backdrop on the worker, the rest made here.
    std::vector<Uint8> firstPicture(Engine& e) {
        SceneRenderer::prepareFirstPicture(e, canvas());
        canvas().clear({0, 0, 0, 1});
        SceneRenderer::draw(e, canvas());
        return pixels();
    }

    Log::Capture quiet_;
    fs::path dir_;
    HeadlessSurface surface_{180, 320};
};

}  // namespace

TEST_F(RasterDiskCacheTest, AFirstPictureReadFromTheCacheIsTheOneRasterised) {
    Engine e;
    e.create("camera").add<MainCamera>();
    e.create("bg").add<SpriteDisplay>("solid", Vec2{6, 12});  // the backdrop, over the whole view
    SceneObject& a = e.create("A");
    a.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, -80}, Vec2{90, 90});
    a.add<UiImage>("frame");
    SceneObject& b = e.create("B");
    b.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 90}, Vec2{50, 50});
    b.add<UiImage>("dot");

    newRun(nullptr);
    const std::vector<Uint8> rasterised = firstPicture(e);

    auto disk = std::make_shared<RasterDiskCache>(folder());
    newRun(disk);
    EXPECT_TRUE(firstPicture(e) == rasterised) << "made afresh with the cache beside it";
    disk->flush();
    EXPECT_EQ(disk->hits(), 0u);
    EXPECT_GE(disk->written(), 6u) << "three rasters and the three assets' proportions";
    const size_t kept = entries(folder()).size();

    disk = std::make_shared<RasterDiskCache>(folder());
    newRun(disk);
    EXPECT_TRUE(firstPicture(e) == rasterised) << "read back from the cache";
    disk->flush();
    EXPECT_EQ(disk->hits(), kept) << "every entry read, nothing rasterised";
    EXPECT_EQ(disk->written(), 0u);
    EXPECT_EQ(disk->rejected(), 0u);

    // Other art under the same name is another entry: its content is part of the key.
    std::ofstream(dir_ / "art" / "dot.svg") << std::string(kDot).replace(std::string(kDot).find("e05050"), 6, "50e050");
    disk = std::make_shared<RasterDiskCache>(folder());
    newRun(disk);
    EXPECT_FALSE(firstPicture(e) == rasterised) << "the new dot is drawn, not the one kept";
    disk->flush();
    EXPECT_EQ(disk->written(), 2u) << "the new dot's raster and proportions";
}

// Whatever lies under an entry's name that is not the entry it should be is ignored, the art is made
// as without a cache, and the entry made again where a file can take its place.
TEST_F(RasterDiskCacheTest, DamagedStaleOrOddEntriesAreIgnoredAndMadeAgain) {
    newRun(nullptr);
    canvas().clear({0, 0, 0, 1});
    canvas().image("frame", {10, 10, 120, 120});
    const std::vector<Uint8> rasterised = pixels();
    // Made once with the cache, and "solid" too, whose entry stands in for a stale one below.
    {
        auto disk = std::make_shared<RasterDiskCache>(folder());
        newRun(disk);
        canvas().textures().get("solid", 100, 100);
        disk->flush();
    }
    const fs::path other = largest(folder());
    fs::rename(other, dir_ / "other.raster");
    {
        auto disk = std::make_shared<RasterDiskCache>(folder());
        newRun(disk);
        canvas().image("frame", {10, 10, 120, 120});
        disk->flush();
    }
    const fs::path entry = largest(folder());
    ASSERT_FALSE(entry.empty());
    fs::copy_file(entry, dir_ / "sound.raster");
    const auto size = fs::file_size(entry);

    auto flip = [](const fs::path& p, std::streamoff at) {
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(at);
        char c = 0;
        f.read(&c, 1);
        f.seekp(at);
        c ^= 0x10;
        f.write(&c, 1);
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool remade;  // a plain file can take the name's place; a folder cannot
    };
    const Case cases[] = {
        {"cut short", [&] { fs::resize_file(entry, size / 2); }, true},
        {"empty", [&] { fs::resize_file(entry, 0); }, true},
        {"one pixel changed", [&] { flip(entry, static_cast<std::streamoff>(size) - 3); }, true},
        {"its layout changed", [&] { flip(entry, 56); }, true},
        {"its magic changed", [&] { flip(entry, 0); }, true},
        {"another raster's entry", [&] { fs::copy_file(dir_ / "other.raster", entry, fs::copy_options::overwrite_existing); }, true},
        {"a link to a sound entry",
         [&] {
             fs::remove(entry);
             fs::create_symlink(dir_ / "sound.raster", entry);
         },
         true},
        {"a FIFO",
         [&] {
             fs::remove(entry);
             ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
         },
         true},
        {"a folder",
         [&] {
             fs::remove(entry);
             fs::create_directory(entry);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(entry);
        fs::copy_file(dir_ / "sound.raster", entry);
        c.damage();
        auto disk = std::make_shared<RasterDiskCache>(folder());
        newRun(disk);
        canvas().clear({0, 0, 0, 1});
        canvas().image("frame", {10, 10, 120, 120});
        EXPECT_TRUE(pixels() == rasterised) << "drawn as rasterised";
        disk->flush();
        EXPECT_EQ(disk->rejected(), 1u);
        EXPECT_EQ(disk->written(), c.remade ? 1u : 0u);
        if (c.remade) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
            EXPECT_EQ(fs::file_size(entry), size) << "made again whole";
        }
        EXPECT_TRUE(fs::exists(dir_ / "sound.raster")) << "nothing written through a link";
        EXPECT_EQ(fs::file_size(dir_ / "sound.raster"), size);
    }
    for (const fs::path& p : fs::directory_iterator(folder()))
        EXPECT_FALSE(p.filename().string().starts_with(".tmp")) << "no temporary file left: " << p;
}

TEST_F(RasterDiskCacheTest, TheFolderKeepsToItsBoundDroppingTheLeastRecentlyUsed) {
    // Rasters of 32 kB each under keys of their own, in a folder of 100 kB.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, 0xff336699);
    RasterDiskCache::Raster r;
    r.layout = {64, 128, 0, 0, 64, 128, 0, 0, 0, 0, true};
    r.part = s;
    auto key = [](int n) { return RasterDiskCache::Key{0x1234, 100, 64 + n, 128, 0, 0, 0}; };
    fs::create_directories(folder());
    // Left by a run that died while writing: an old one goes, a fresh one may be another run's.
    std::ofstream(folder() / ".tmp-old") << "x";
    fs::last_write_time(folder() / ".tmp-old", fs::file_time_type::clock::now() - std::chrono::hours(2));
    std::ofstream(folder() / ".tmp-new") << "x";
    {
        RasterDiskCache disk(folder(), 100u << 10);
        auto at = fs::file_time_type::clock::now() - std::chrono::minutes(10);
        for (int n = 0; n < 3; ++n) {
            disk.store(key(n), r);
            disk.flush();
            fs::last_write_time(disk.pathOf(key(n)), at + std::chrono::minutes(n));  // written in turn
        }
        RasterDiskCache::Raster back;
        ASSERT_TRUE(disk.load(key(0), back)) << "the oldest is used again";
        SDL_FreeSurface(back.part);
        disk.store(key(3), r);  // 128 kB: over the bound
        disk.flush();
        EXPECT_TRUE(fs::exists(disk.pathOf(key(0))));
        EXPECT_FALSE(fs::exists(disk.pathOf(key(1)))) << "the least recently used goes";
        EXPECT_TRUE(fs::exists(disk.pathOf(key(3))));
    }
    EXPECT_FALSE(fs::exists(folder() / ".tmp-old"));
    EXPECT_TRUE(fs::exists(folder() / ".tmp-new"));
    // What earlier runs left counts against the bound of the next.
    {
        RasterDiskCache disk(folder(), 80u << 10);
        disk.store(key(4), r);
        disk.flush();
    }
    uint64_t total = 0;
    for (const fs::path& p : entries(folder())) total += fs::file_size(p);
    EXPECT_LE(total, 80u << 10);
    EXPECT_TRUE(fs::exists(RasterDiskCache(folder()).pathOf(key(4))));
    SDL_FreeSurface(s);
}
