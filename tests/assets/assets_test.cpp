// Loads every picture in assets/ through the same SVG rasteriser the game uses.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kAssets = PLUMTANGLE_SOURCE_ASSETS;

// Only the alpha channel is kept, because the checks here concern coverage, not colour. A failed
// load leaves width and height at 0 and alpha empty, so a caller must check the size before using
// at(), which does no bounds check.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // row-major
    uint8_t at(int x, int y) const { return alpha[size_t(y) * size_t(width) + size_t(x)]; }
};

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns an empty picture when the rasteriser fails.
Picture rasterise(const fs::path& file, int w, int h) {
    Picture pic;
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return pic;
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!raw) return pic;
    // Converting to ARGB8888 puts alpha in the top byte of each pixel whatever format the loader
    // chose, and the >> 24 below relies on that. The conversion makes a separate surface, so raw
    // is freed at once, even if the conversion failed.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0),
                                                                &SDL_FreeSurface);
    SDL_FreeSurface(raw);
    if (!s) return pic;
    pic.width = s->w;
    pic.height = s->h;
    pic.alpha.resize(size_t(s->w) * size_t(s->h));
    for (int y = 0; y < s->h; ++y) {
        // pitch is the row length in bytes and may exceed width * 4, so each row is found by byte
        // offset, not by counting pixels.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) pic.alpha[size_t(y) * size_t(s->w) + size_t(x)] = uint8_t(row[x] >> 24);
    }
    return pic;
}

std::vector<fs::path> svgFiles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kAssets))
        if (e.path().extension() == ".svg") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

bool isBackdrop(const std::string& stem) { return stem.starts_with("bg_") || stem.starts_with("ad_"); }

struct Size {
    int w, h;
};

// Reads the size from the root tag, which must give width before height, both as whole numbers in
// quotes; width="64px" does not match. The \s before width keeps stroke-width from being taken for
// it. Without a match the result is {0, 0}, which fails the greater-than-zero checks.
Size declaredSize(const std::string& svg) {
    std::smatch m;
    static const std::regex root(R"re(<svg[^>]*\swidth="(\d+)"[^>]*\sheight="(\d+)")re");
    if (!std::regex_search(svg, m, root)) return {0, 0};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

}  // namespace

TEST(Assets, PicturesUseOnlyWhatTheRasteriserDraws) {
    static const std::regex unsupported(R"(<(text|filter|mask|clipPath|pattern|style|use|image|symbol)\b)");
    for (const fs::path& file : svgFiles()) {
        SCOPED_TRACE(file.filename().string());
        std::string svg = readText(file);
        EXPECT_FALSE(std::regex_search(svg, unsupported));
        EXPECT_NE(svg.find("viewBox=\""), std::string::npos);
        Size s = declaredSize(svg);
        EXPECT_GT(s.w, 0);
        EXPECT_GT(s.h, 0);
    }
}

TEST(Assets, EveryPictureRasterisesAtTwoSizes) {
    for (const fs::path& file : svgFiles()) {
        std::string stem = file.stem().string();
        Size s = declaredSize(readText(file));
        for (int scale : {1, 3}) {
            SCOPED_TRACE(stem + " at " + std::to_string(scale) + "/2 size");
            // Integer halves: a 101 by 60 picture is drawn at 50 by 30 and at 151 by 90. The max
            // asks for at least 1 by 1 when the declared size is missing.
            int w = std::max(1, s.w * scale / 2), h = std::max(1, s.h * scale / 2);
            Picture pic = rasterise(file, w, h);
            ASSERT_EQ(pic.width, w) << IMG_GetError();
            ASSERT_EQ(pic.height, h);
            size_t opaque = std::count(pic.alpha.begin(), pic.alpha.end(), uint8_t(255));
            size_t clear = std::count(pic.alpha.begin(), pic.alpha.end(), uint8_t(0));
            size_t visible = std::count_if(pic.alpha.begin(), pic.alpha.end(), [](uint8_t a) { return a >= 128; });
            if (isBackdrop(stem)) {
                EXPECT_EQ(opaque, pic.alpha.size()) << "a backdrop must cover the screen";
            } else {
                EXPECT_GT(clear, 0u) << "nothing is transparent";
                EXPECT_GT(visible, pic.alpha.size() / 100) << "almost nothing shows";
            }
        }
    }
}

// Tiles sit in a grid, so each kind fills about the same share of its square and is centred in it.
TEST(Assets, TilesFillTheirSquareAndAreCentred) {
    for (int kind = 1; kind <= 7; ++kind) {
        for (const char* suffix : {"", "_outline"}) {
            std::string name = "tile_" + std::to_string(kind) + suffix;
            SCOPED_TRACE(name);
            Picture pic = rasterise(kAssets / (name + ".svg"), 256, 256);
            ASSERT_EQ(pic.width, 256);
            // The box starts inside out, so the first pixel found sets all four edges. If no pixel
            // exceeds alpha 32, the extent is -1 - 256 = -257 and the lower limit fails.
            int x0 = 256, y0 = 256, x1 = -1, y1 = -1;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    if (pic.at(x, y) > 32) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            // Last minus first is one less than the pixel count: edges at 20 and 235 give 215,
            // centred at 127.5. A tile touching two opposite borders gives 255 and fails.
            int extent = std::max(x1 - x0, y1 - y0);
            EXPECT_GE(extent, 190);
            EXPECT_LE(extent, 254);
            EXPECT_NEAR((x0 + x1) / 2.0, 128, 16);
            EXPECT_NEAR((y0 + y1) / 2.0, 128, 16);
        }
    }
}

// The board is drawn between the background and the foreground; the foreground must leave it uncovered.
TEST(Assets, ForegroundsKeepTheBoardClear) {
    for (int theme = 1; theme <= 3; ++theme) {
        SCOPED_TRACE(theme);
        Picture pic = rasterise(kAssets / ("fg_" + std::to_string(theme) + ".svg"), 540, 960);
        ASSERT_EQ(pic.width, 540);
        int covered = 0;
        // The area checked is x 20 to 519 and y 250 to 799. Any alpha above 0 counts, so even a
        // faint soft edge reaching into it fails.
        for (int y = 250; y < 800; ++y)
            for (int x = 20; x < 520; ++x) covered += pic.at(x, y) != 0;
        EXPECT_EQ(covered, 0);
    }
}
