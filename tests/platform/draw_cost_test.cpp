// Drawing less without drawing differently: unchanged frames skipped, mostly empty art cropped, the
// backdrop left out under opaque art, caches held to their budget.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/FrameRecorder.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sprites.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A green band along the bottom tenth with a soft top edge: the shape of a foreground layer.
const char* kBand =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)svg"
    R"svg(<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#0a0" stop-opacity="0"/>)svg"
    R"svg(<stop offset="1" stop-color="#0a0"/></linearGradient></defs>)svg"
    R"svg(<rect x="5" y="86" width="90" height="14" fill="url(#g)"/><circle cx="30" cy="88" r="4" fill="#fc0"/></svg>)svg";
// Leaves along the top and grass along the bottom, nothing between.
const char* kFrame =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect x="0" y="0" width="100" height="12" fill="#207020"/><circle cx="70" cy="12" r="6" fill="#90e040"/>)"
    R"(<rect x="10" y="88" width="80" height="12" fill="#40a030"/></svg>)";
const char* kSolid =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="128" viewBox="0 0 64 128">)"
    R"(<rect width="64" height="128" fill="#3366aa"/><circle cx="32" cy="64" r="20" fill="#ffffff"/></svg>)";

class DrawCostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plumtangle_drawcost_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "band.svg") << kBand;
        std::ofstream(dir_ / "solid.svg") << kSolid;
        std::ofstream(dir_ / "frame.svg") << kFrame;
        ASSERT_TRUE(surface_.ok());
        canvas().setAssetFolder(dir_);
        canvas().setWindowMode(true);  // as in a window
        ASSERT_TRUE(canvas().texts().hasFont()) << "fonts-dejavu-core is needed";
    }
    void TearDown() override { fs::remove_all(dir_); }

    Canvas& canvas() { return surface_.canvas(); }
    std::vector<Uint8> pixels() {
        std::vector<Uint8> px(4u * surface_.width() * surface_.height());
        SDL_RenderReadPixels(canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), surface_.width() * 4);
        return px;
    }

    Log::Capture quiet_;
    fs::path dir_;
    HeadlessSurface surface_{180, 320};
};

// Every kind of call, with a few fields that a change must be seen in.
struct Scene {
    RectF band{0, 100, 180, 180};
    float angle = 0;
    Color tint{1, 1, 1, 1};
    std::string label = "12";
    RectF clip{0, 0, 180, 320};
    float fill = 1;
    void draw(Canvas& c) const {
        c.clear({0.1f, 0.1f, 0.1f, 1});
        c.clip(&clip);
        c.image("solid", {20, 20, 60, 100}, angle, tint);
        ImageStyle bar;
        bar.fillMethod = ImageStyle::FillMethod::Horizontal;
        bar.fillAmount = fill;
        c.image("solid", {100, 20, 60, 100}, 0, {1, 1, 1, 1}, bar);
        c.image("band", band);
        c.rect({10, 290, 50, 20}, {1, 0, 0, 0.5f});
        TextStyle t;
        t.sizePx = 24;
        t.outline = true;
        c.text(label, {60, 250, 120, 40}, t);
        c.clip(nullptr);
    }
};

}  // namespace

TEST_F(DrawCostTest, UnchangedFramesAreSkippedAndAnyChangeIsDrawnAsDrawnDirectly) {
    canvas().setWindowMode(false);  // the same rasters all along, so pictures compare across frames
    FrameRecorder rec;
    Scene scene;
    auto frame = [&](bool force = false) {
        return rec.frame(canvas(), [&](Canvas& c) { scene.draw(c); }, force);
    };
    ASSERT_TRUE(frame()) << "the first frame is always drawn";
    EXPECT_FALSE(frame());
    EXPECT_TRUE(frame(true)) << "a forced frame (window exposed) is drawn although unchanged";
    EXPECT_EQ(rec.skippedFrames(), 1u);

    struct Change {
        const char* name;
        std::function<void(Scene&)> apply;
    };
    const Change changes[] = {
        {"moved", [](Scene& s) { s.band.y += 0.5f; }},
        {"turned", [](Scene& s) { s.angle = 10; }},
        {"tinted", [](Scene& s) { s.tint.a = 0.5f; }},
        {"new text", [](Scene& s) { s.label = "13"; }},
        {"narrower clip", [](Scene& s) { s.clip.w = 150; }},
        {"fill cut", [](Scene& s) { s.fill = 0.5f; }},
    };
    for (const Change& c : changes) {
        c.apply(scene);
        EXPECT_TRUE(frame()) << c.name;
        EXPECT_FALSE(frame()) << c.name << ", once more";
        const std::vector<Uint8> replayed = pixels();
        scene.draw(canvas());
        EXPECT_EQ(pixels(), replayed) << c.name << ": the kept calls draw what the calls draw";
    }
}

TEST_F(DrawCostTest, MostlyEmptyArtIsCroppedToItsContentAndDrawsTheSame) {
    const TextureCache::Image band = canvas().textures().get("band", 180, 180);
    ASSERT_TRUE(band.texture);
    EXPECT_TRUE(band.cropped());
    EXPECT_LT(band.cropW * band.cropH * 4, band.width * band.height) << "far fewer pixels kept";
    EXPECT_GT(band.cropY, band.height * 3 / 4);
    EXPECT_FALSE(band.opaque);
    const TextureCache::Image frame = canvas().textures().get("frame", 180, 180);
    ASSERT_TRUE(frame.texture2) << "two bands, two textures";
    EXPECT_LT(frame.cropY + frame.cropH, frame.crop2Y);
    EXPECT_LT((frame.cropW * frame.cropH + frame.crop2W * frame.crop2H) * 2, frame.width * frame.height);
    const TextureCache::Image solid = canvas().textures().get("solid", 64, 128);
    EXPECT_FALSE(solid.cropped());
    EXPECT_TRUE(solid.opaque);

    // The cropped texture against the whole one, both ways up and turned.
    struct Case {
        const char* art;
        float angle;
        bool flip;
        RectF dst;
    };
    for (const Case& c : {Case{"band", 0, false, {0, 100, 180, 180}}, Case{"band", 0, true, {-7.5f, 120.25f, 171, 160}},
                          Case{"band", 30, false, {10, 60, 150, 150}}, Case{"frame", 0, true, {0, 50.5f, 180, 180}},
                          Case{"frame", 20, false, {5, 60, 170, 170}}}) {
        ImageStyle style;
        style.flipX = c.flip;
        canvas().clear({0, 0, 0.3f, 1});
        canvas().image(c.art, c.dst, c.angle, {1, 1, 1, 1}, style);
        const std::vector<Uint8> cropped = pixels();
        canvas().clear({0, 0, 0.3f, 1});
        SDL_Texture* t = canvas().textures().get(c.art, c.dst.w, c.dst.h, true).texture;
        ASSERT_TRUE(t);
        SDL_FRect d{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        SDL_RenderCopyExF(canvas().renderer(), t, nullptr, &d, -c.angle, nullptr,
                          c.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        const std::vector<Uint8> full = pixels();
        // The part may land a pixel off where the scaling rounds: differences only along its edges
        // (a misplaced or misscaled part differs over its whole area, several times this).
        size_t differ = 0;
        for (size_t i = 0; i < full.size(); i += 4)
            for (size_t k = 0; k < 4; ++k)
                if (std::abs(int(full[i + k]) - int(cropped[i + k])) > 8) {
                    ++differ;
                    break;
                }
        const size_t parts = canvas().textures().get(c.art, c.dst.w, c.dst.h).texture2 ? 2 : 1;
        EXPECT_LE(differ, size_t(3 * (c.dst.w + c.dst.h)) * parts) << c.art << " at " << c.angle << (c.flip ? " flipped" : "");
    }
}

TEST_F(DrawCostTest, NoBackdropUnderOpaqueArtThatCoversThePlayArea) {
    Engine e;
    MainCamera& cam = e.create("camera").add<MainCamera>();
    cam.clearColor = {1, 0, 1, 1};
    SceneObject& bg = e.create("bg");
    SpriteDisplay& sprite = bg.add<SpriteDisplay>("solid", Vec2{6, 12});  // over the 5.6 x 10 units in view
    SceneRenderer::draw(e, canvas());
    const size_t covered = canvas().stats().calls;
    Color c{};
    ASSERT_TRUE(canvas().readPixel(5, 5, c));
    EXPECT_NEAR(c.b, 0xaa / 255.f, 0.02f) << "the art is drawn";

    sprite.color.a = 0.5f;  // see-through: the camera's colour shows under it
    SceneRenderer::draw(e, canvas());
    EXPECT_EQ(canvas().stats().calls, covered + 1);
    ASSERT_TRUE(canvas().readPixel(5, 5, c));
    EXPECT_GT(c.r, 0.3f);

    sprite.color.a = 1;
    sprite.size = {2, 2};  // leaves gaps
    SceneRenderer::draw(e, canvas());
    EXPECT_EQ(canvas().stats().calls, covered + 1);
    ASSERT_TRUE(canvas().readPixel(2, 2, c));
    EXPECT_GT(c.r, 0.9f) << "the camera's colour fills the gaps";
}

TEST_F(DrawCostTest, CachesKeepToTheirBudgetButNeverDropWhatTheFrameDraws) {
    TextureCache cache(canvas().renderer(), 200 * 1024);
    cache.setFolder(dir_);
    cache.setWindowMode(false);  // stepped sizes only
    cache.setFrame(1);
    for (int px : {96, 128, 160, 192}) ASSERT_TRUE(cache.get("solid", px, px * 2.f).texture);
    EXPECT_EQ(cache.size(), 4u) << "all drawn in one frame: over budget, kept";
    EXPECT_GT(cache.bytes(), 200u * 1024);

    cache.setFrame(2);
    cache.get("solid", 96, 96 * 2.f);
    cache.get("solid", 224, 224 * 2.f);
    EXPECT_LE(cache.bytes(), 200u * 1024 + 4u * 224 * 448) << "older frames' textures went";
    EXPECT_EQ(cache.size(), 2u);
    const size_t kept = cache.bytes();
    cache.get("solid", 96, 96 * 2.f);
    EXPECT_EQ(cache.bytes(), kept) << "a kept texture is served again, not made afresh";

    cache.setFrame(3);
    cache.get("band", 100, 100);
    cache.dropUnusedSince(3);  // a new scene's first frame drew only the band
    EXPECT_EQ(cache.size(), 1u);

    TextCache texts(canvas().renderer(), 8 * 1024);
    TextStyle st;
    st.sizePx = 20;
    for (int frame = 1; frame <= 100; ++frame) {
        texts.setFrame(frame);
        ASSERT_TRUE(texts.line(std::to_string(frame) + "%", st).fill);
    }
    EXPECT_LE(texts.bytes(), 8u * 1024 + 4u * 64 * 32) << "a label that changes every frame";
    EXPECT_LT(texts.size(), 20u);

    // Text shrunk to fit asks for many sizes; fonts closed on the way open again when asked.
    st.sizePx = 14;
    const int skip14 = texts.lineSkip(st), width14 = texts.lineWidth("Level 14", st);
    for (int px = 8; px < 120; ++px) {
        st.sizePx = static_cast<float>(px);
        ASSERT_GT(texts.lineSkip(st), 0) << px;
    }
    st.sizePx = 14;
    EXPECT_EQ(texts.lineSkip(st), skip14);
    EXPECT_EQ(texts.lineWidth("Level 14", st), width14);
    EXPECT_TRUE(texts.line("Level 14", st).fill);
}

TEST_F(DrawCostTest, ALabelThatChangesEveryFrameReusesItsTexturesAndReadsAsDrawnAfresh) {
    TextStyle st;
    st.sizePx = 26;
    st.outline = true;
    const RectF box{20, 20, 140, 60};
    std::set<SDL_Texture*> textures;
    for (int value = 0; value < 100; ++value) {
        canvas().clear({0, 0, 0, 1});
        canvas().text(std::to_string(value) + "%", box, st);
        textures.insert(canvas().texts().line(std::to_string(value) + "%", st).fill);
    }
    EXPECT_LE(textures.size(), 4u) << "the values take over each other's textures";
    EXPECT_LE(canvas().texts().size(), 4u);

    HeadlessSurface fresh{180, 320};
    fresh.canvas().clear({0, 0, 0, 1});
    fresh.canvas().text("99%", box, st);
    std::vector<Uint8> want(4u * 180 * 320);
    SDL_RenderReadPixels(fresh.canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, want.data(), 180 * 4);
    EXPECT_EQ(pixels(), want) << "a reused texture shows only the new text";
}

TEST_F(DrawCostTest, SizesThatHoldGetRastersOfTheirOwnAndAnimatedOnesShareSteps) {
    TextureCache& cache = canvas().textures();
    uint64_t frame = 1;
    for (; frame <= TextureCache::kSteadyFrames; ++frame) {
        cache.setFrame(frame);
        ASSERT_EQ(cache.get("solid", 100.6f, 201.3f).width, TextureCache::bucket(100.6f)) << "a stepped raster at first";
    }
    cache.setFrame(frame++);
    const TextureCache::Image exact = cache.get("solid", 100.6f, 201.3f);
    EXPECT_EQ(exact.width, 100);
    EXPECT_EQ(exact.height, 201);
    EXPECT_EQ(cache.size(), 1u) << "the stepped raster made way";

    const size_t before = cache.size();
    for (int step = 0; step < 30; ++step) {  // a pulse: a new size every other frame
        cache.setFrame(frame++);
        const float px = 40.f + static_cast<float>(step / 2);
        EXPECT_EQ(cache.get("solid", px, 2 * px).width, TextureCache::bucket(px)) << px;
    }
    EXPECT_LE(cache.size(), before + 3) << "the growing sizes share a few stepped rasters";

    // Drawn at its exact size, opaque art is copied: what is under it does not show through.
    canvas().clear({1, 0, 0, 1});
    canvas().image("solid", {10, 10, 100.6f, 201.3f});
    Color c{};
    ASSERT_TRUE(canvas().readPixel(12, 12, c));
    EXPECT_NEAR(c.r, 0x33 / 255.f, 0.01f);
    EXPECT_NEAR(c.b, 0xaa / 255.f, 0.01f);
}

TEST(SoftwareRasteriser, KnownCpuRenderersAreRecognised) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"Software Rasterizer", true}, Case{"Mesa X11 swrast", true},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false}, Case{"", false}})
        EXPECT_EQ(SdlWindow::isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}
