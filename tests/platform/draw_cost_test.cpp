// Drawing less without drawing differently: unchanged frames skipped, mostly empty art cropped, the
// backdrop and whatever a full-screen advert hides left out, caches held to one honest budget,
// popup text rendered once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/render/FrameRecorder.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/storage/Log.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/render/sprites.h"
#include "platform/ui/ui.h"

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
// Opaque in every pixel and twice as high as wide. The tests recognise it on screen by its
// background: 0x33 / 255 = 0.2 in red and 0xaa / 255 = 0.67 in blue.
const char* kSolid =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="128" viewBox="0 0 64 128">)"
    R"(<rect width="64" height="128" fill="#3366aa"/><circle cx="32" cy="64" r="20" fill="#ffffff"/></svg>)";

// Two small UI images over whatever backdrop a first-picture case sets: the art made beside the backdrop's.
void addTwoSmallImages(Engine& e) {
    SceneObject& a = e.create("A");
    a.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, -100}, Vec2{60, 60});
    a.add<UiImage>("band");
    SceneObject& b = e.create("B");
    b.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 100}, Vec2{50, 40});
    b.add<UiImage>("frame");
}

// Gives each test its own 180 x 320 surface and a folder with three pieces of SVG art. The process
// id in the folder's name keeps test processes that run at the same time apart. A fatal assertion
// in SetUp skips the test's body, but TearDown still removes the folder, and it does so before the
// surface is destroyed.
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
        // Four bytes per pixel, in the order red, green, blue, alpha on every platform, with no
        // padding between rows: 4 * 180 * 320 = 230400 bytes. The comparisons below rely on this
        // layout.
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
        c.cut(&clip);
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
        c.cut(nullptr);
    }
};

}  // namespace

// Runs one scene through the recorder again and again. A frame equal to the last one must be
// skipped, and a frame with a single changed field must be drawn.
TEST_F(DrawCostTest, UnchangedFramesAreSkippedAndAnyChangeIsDrawnAsDrawnDirectly) {
    canvas().setWindowMode(false);  // the same rasters all along, so pictures compare across frames
    FrameRecorder rec;
    Scene scene;
    // Returns true when the frame was drawn and false when it was skipped.
    auto frame = [&](bool force = false) {
        return rec.frame(canvas(), [&](Canvas& c) { scene.draw(c); }, force);
    };
    ASSERT_TRUE(frame()) << "the first frame is always drawn";
    EXPECT_FALSE(frame());
    EXPECT_TRUE(frame(true)) << "a forced frame (window exposed) is drawn although unchanged";
    // Of the three frames so far only the second was skipped; the forced one counts as drawn.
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
    // The changes pile up on the same scene, so each frame differs from the one before it by just
    // the one field named.
    for (const Change& c : changes) {
        c.apply(scene);
        EXPECT_TRUE(frame()) << c.name;
        EXPECT_FALSE(frame()) << c.name << ", once more";
        // Read after a skipped frame, so this also shows that skipping leaves the picture in
        // place. The direct draw that follows bypasses the recorder but must give the same pixels,
        // which keeps the recorder's idea of the screen true for the next change.
        const std::vector<Uint8> replayed = pixels();
        scene.draw(canvas());
        EXPECT_EQ(pixels(), replayed) << c.name << ": the kept calls draw what the calls draw";
    }
}

// First checks which part of each raster is kept, then compares the cropped drawing with an
// uncropped one pixel by pixel.
TEST_F(DrawCostTest, MostlyEmptyArtIsCroppedToItsContentAndDrawsTheSame) {
    const TextureCache::Image band = canvas().textures().get("band", 180, 180);
    ASSERT_TRUE(band.texture);
    EXPECT_TRUE(band.cropped());
    // The band's content spans x from 5 to 95 and, with the circle's top, y from 84 to 100. That
    // is 0.9 * 0.16 = 14.4% of the picture, below the quarter allowed here.
    EXPECT_LT(band.cropW * band.cropH * 4, band.width * band.height) << "far fewer pixels kept";
    EXPECT_GT(band.cropY, band.height * 3 / 4);
    EXPECT_FALSE(band.opaque);
    const TextureCache::Image frame = canvas().textures().get("frame", 180, 180);
    ASSERT_TRUE(frame.texture2) << "two bands, two textures";
    EXPECT_LT(frame.cropY + frame.cropH, frame.crop2Y);
    // The top part takes 18% of the area, as the circle reaches down to y = 18, and the bottom
    // part 0.8 * 0.12 = 9.6%. Together that is 27.6%, under the half allowed. A single crop around
    // both would have kept the empty middle.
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
        // The last argument asks for the art in one uncropped texture. It is stretched over the
        // whole destination with plain SDL calls, as the reference picture.
        SDL_Texture* t = canvas().textures().get(c.art, c.dst.w, c.dst.h, true).texture;
        ASSERT_TRUE(t);
        SDL_FRect d{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        // SDL turns clockwise for positive angles and the canvas the other way, hence the minus
        // sign. A null centre makes SDL turn about the middle of the destination, which the canvas
        // must match for its cropped part too.
        SDL_RenderCopyExF(canvas().renderer(), t, nullptr, &d, -c.angle, nullptr,
                          c.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        const std::vector<Uint8> full = pixels();
        // The part may land a pixel off where the scaling rounds: differences only along its edges
        // (a misplaced or misscaled part differs over its whole area, several times this).
        size_t differ = 0;
        // Counts pixels, not channels: the break leaves a pixel after its first channel that is
        // off by more than 8.
        for (size_t i = 0; i < full.size(); i += 4)
            for (size_t k = 0; k < 4; ++k)
                if (std::abs(int(full[i + k]) - int(cropped[i + k])) > 8) {
                    ++differ;
                    break;
                }
        // Art kept in two parts has twice the edges, so twice the allowance. For one part at 180 x
        // 180 that is 3 * (180 + 180) = 1080 pixels out of the screen's 57600.
        const size_t parts = canvas().textures().get(c.art, c.dst.w, c.dst.h).texture2 ? 2 : 1;
        EXPECT_LE(differ, size_t(3 * (c.dst.w + c.dst.h)) * parts) << c.art << " at " << c.angle << (c.flip ? " flipped" : "");
    }
}

// Uses the number of draw calls to tell whether the camera's colour was laid down: one call more
// than in the covered case means it was.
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

    // Half of the art's red and half of the camera's, 0.5 * 0.2 + 0.5 * 1 = 0.6, is well over the
    // 0.3 asked for below; the art alone would give 0.2.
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

// Moves the frame number by hand, because a texture's age in frames decides whether it may be
// dropped. A cache may exceed its budget when the current and the last frame need more than it
// allows.
TEST_F(DrawCostTest, CachesKeepToTheirBudgetButNeverDropWhatTheFrameDraws) {
    TextureCache cache(canvas().renderer(), 200 * 1024);
    cache.setFolder(dir_);
    cache.setWindowMode(false);  // stepped sizes only
    cache.setFrame(1);
    // The art is twice as high as wide, so a raster takes 8 * px * px bytes: 73728, 131072, 204800
    // and 294912. The sum of 704512 is far over the budget of 204800.
    for (int px : {96, 128, 160, 192}) ASSERT_TRUE(cache.get("solid", px, px * 2.f).texture);
    EXPECT_EQ(cache.size(), 4u) << "all drawn in one frame: over budget, kept";
    EXPECT_GT(cache.bytes(), 200u * 1024);

    // Only the 96 raster is drawn again here, so the 128, 160 and 192 ones were last used in frame
    // 1. They count as the last frame until frame 3 begins.
    cache.setFrame(2);
    cache.get("solid", 96, 96 * 2.f);
    cache.get("solid", 224, 224 * 2.f);
    EXPECT_EQ(cache.size(), 5u) << "what the last frame drew stays while the next is drawn";
    // Making the 256 raster now pushes out the three from frame 1. The 224 one survives because
    // frame 2 drew it, and the 96 one because this frame did.
    cache.setFrame(3);
    cache.get("solid", 96, 96 * 2.f);
    cache.get("solid", 256, 256 * 2.f);
    EXPECT_EQ(cache.size(), 3u) << "older frames' textures went";
    EXPECT_EQ(cache.bytes(), 4u * (96 * 192 + 224 * 448 + 256 * 512));
    const size_t kept = cache.bytes();
    cache.get("solid", 96, 96 * 2.f);
    EXPECT_EQ(cache.bytes(), kept) << "a kept texture is served again, not made afresh";

    cache.setFrame(4);
    cache.get("band", 100, 100);
    // Drops everything last used before frame 4, whatever the budget says, which leaves the band.
    cache.dropUnusedSince(4);  // a new scene's first frame drew only the band
    EXPECT_EQ(cache.size(), 1u);

    TextCache texts(canvas().renderer(), 8 * 1024);
    TextStyle st;
    st.sizePx = 20;
    for (int frame = 1; frame <= 100; ++frame) {
        texts.setFrame(frame);
        ASSERT_TRUE(texts.line(std::to_string(frame) + "%", st).fill);
    }
    // The line drawn in the current frame cannot be dropped, so the total may pass the budget by
    // about one label: 4 * 64 * 32 = 8192 bytes are allowed for it.
    EXPECT_LE(texts.bytes(), 8u * 1024 + 4u * 64 * 32) << "a label that changes every frame";
    EXPECT_LT(texts.size(), 20u);

    // Text shrunk to fit asks for many sizes; fonts closed on the way open again when asked.
    st.sizePx = 14;
    // Measured before the loop goes through 112 other sizes, so that the font at size 14 can be
    // compared with itself once it is asked for again.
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

// Counts how many different textures a hundred values pass through, then checks that the last
// value shows no remains of the earlier ones.
TEST_F(DrawCostTest, ALabelThatChangesEveryFrameReusesItsTexturesAndReadsAsDrawnAfresh) {
    TextStyle st;
    st.sizePx = 26;
    st.outline = true;
    const RectF box{20, 20, 140, 60};
    std::set<SDL_Texture*> textures;
    for (int value = 0; value < 100; ++value) {
        canvas().clear({0, 0, 0, 1});
        canvas().text(std::to_string(value) + "%", box, st);
        // Asks for the line just drawn, with the same text and style, to learn which texture it
        // got. This draws nothing, so the canvas still holds only the label.
        textures.insert(canvas().texts().line(std::to_string(value) + "%", st).fill);
    }
    EXPECT_LE(textures.size(), 4u) << "the values take over each other's textures";
    EXPECT_LE(canvas().texts().size(), 4u);

    // A surface that has never drawn another value gives the reference for "99%", the last value
    // of the loop.
    HeadlessSurface fresh{180, 320};
    fresh.canvas().clear({0, 0, 0, 1});
    fresh.canvas().text("99%", box, st);
    std::vector<Uint8> want(4u * 180 * 320);
    SDL_RenderReadPixels(fresh.canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, want.data(), 180 * 4);
    EXPECT_EQ(pixels(), want) << "a reused texture shows only the new text";
}

// In window mode a raster is made either at the exact size or at a stepped size that bucket()
// gives. The test follows which one is served as a size is new, holds still or keeps changing.
TEST_F(DrawCostTest, SizesThatHoldGetRastersOfTheirOwnAndAnimatedOnesShareSteps) {
    TextureCache& cache = canvas().textures();
    uint64_t frame = 1;
    cache.setFrame(frame++);
    // Exact sizes lose their fraction: 100.6 becomes 100, not 101.
    const TextureCache::Image first = cache.get("solid", 100.6f, 201.3f);
    EXPECT_EQ(first.width, 100) << "art seen for the first time is made at the size it shows at";
    EXPECT_EQ(first.height, 201);

    // Another size, held: the stepped raster serves until the exact one is made off the frame.
    for (uint64_t i = 0; i <= TextureCache::kSteadyFrames; ++i) {
        // The loop runs kSteadyFrames + 1 times and even its last frame must still be served the
        // stepped raster. Every call has to ask for the same size, as another one would start the
        // count again.
        cache.setFrame(frame++);
        ASSERT_EQ(cache.get("solid", 80.4f, 160.2f).width, TextureCache::bucket(80.4f)) << "a stepped raster at first";
    }
    cache.waitForRasters();
    // The finished raster is picked up by a frame that comes after the wait, and the stepped one
    // it replaces is dropped. The two left are the 100 x 201 and the 80 x 160 rasters.
    cache.setFrame(frame++);
    const TextureCache::Image exact = cache.get("solid", 80.4f, 160.2f);
    EXPECT_EQ(exact.width, 80);
    EXPECT_EQ(exact.height, 160);
    EXPECT_EQ(cache.size(), 2u) << "the stepped raster made way";

    const size_t before = cache.size();
    for (int step = 0; step < 30; ++step) {  // a pulse: a new size every other frame
        cache.setFrame(frame++);
        // The integer division holds each width for two frames, from 40 up to 54. That is too
        // short to earn rasters of their own, so fifteen widths make do with at most three new
        // textures.
        const float px = 40.f + static_cast<float>(step / 2);
        EXPECT_EQ(cache.get("solid", px, 2 * px).width, TextureCache::bucket(px)) << px;
    }
    EXPECT_LE(cache.size(), before + 3) << "the growing sizes share a few stepped rasters";

    // Drawn at its exact size, opaque art is copied: what is under it does not show through.
    canvas().clear({1, 0, 0, 1});
    // The same size as the first request in this test, so its exact raster serves. The pixel read
    // below lies in the art's blue background, where any of the cleared red showing through would
    // lift red above 0.2.
    canvas().image("solid", {10, 10, 100.6f, 201.3f});
    Color c{};
    ASSERT_TRUE(canvas().readPixel(12, 12, c));
    EXPECT_NEAR(c.r, 0x33 / 255.f, 0.01f);
    EXPECT_NEAR(c.b, 0xaa / 255.f, 0.01f);
}

// Adds up the sizes SDL reports for the textures and compares the sum with what the canvas counts
// for art and text together.
TEST_F(DrawCostTest, TextureMemoryIsWhatTheRendererHoldsArtAndTextTogether) {
    // Everything drawn here stays cached, so the textures asked for again are all there are.
    auto held = [&](std::vector<SDL_Texture*> textures) {
        // Takes four bytes per pixel and passes over null entries, so a second texture or an
        // outline may be listed without asking whether it exists.
        size_t sum = 0;
        for (SDL_Texture* t : textures) {
            int w = 0, h = 0;
            if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0) sum += 4u * w * h;
        }
        return sum;
    };
    TextStyle st;
    st.sizePx = 24;
    st.outline = true;
    canvas().clear({0, 0, 0, 1});
    canvas().image("band", {0, 100, 180, 180});
    canvas().image("frame", {0, 0, 180, 180});
    canvas().image("solid", {20, 20, 60, 120});
    canvas().text("Score 120", {0, 250, 180, 40}, st);
    // These sizes must equal the ones drawn above. A different size could make a new texture, and
    // the sum would then no longer describe what was drawn.
    const TextureCache::Image band = canvas().textures().get("band", 180, 180);
    const TextureCache::Image frame = canvas().textures().get("frame", 180, 180);
    const TextureCache::Image solid = canvas().textures().get("solid", 60, 120);
    const TextCache::Line line = canvas().texts().line("Score 120", st);
    const size_t sum = held({band.texture, frame.texture, frame.texture2, solid.texture, line.fill, line.outline});
    EXPECT_EQ(canvas().textureBytes(), sum);
    EXPECT_EQ(canvas().peakTextureBytes(), sum);

    // The peak is of the sum at one time, not a sum of peaks taken at different times.
    const uint64_t next = canvas().frame() + 1;
    // The frame number was read before this clear, so all that was drawn so far is older than it
    // and the drop below empties both caches.
    canvas().clear({0, 0, 0, 1});
    canvas().dropUnusedSince(next);  // a new scene that draws only text
    EXPECT_EQ(canvas().textureBytes(), 0u);
    for (int i = 0; i < 6; ++i) canvas().text("Line " + std::to_string(i), {0, 30.f * i, 180, 30}, st);
    EXPECT_GT(canvas().textureBytes(), 0u);
    EXPECT_EQ(canvas().peakTextureBytes(), std::max(sum, canvas().textureBytes()));
    ASSERT_FALSE(canvas().textureMemory().atPeak().empty()) << "what the peak held is listed";
    EXPECT_NE(canvas().textureMemory().atPeak().front().find("kB"), std::string::npos);
}

// One TextureMemory is shared by an art cache and a text cache, so making a texture in one can
// push out a texture of the other.
TEST_F(DrawCostTest, OneBudgetForArtAndTextAndAFrameOverItIsNotRemadeEveryFrame) {
    auto memory = std::make_shared<TextureMemory>(160 * 1024);
    TextureCache art(canvas().renderer(), memory);
    art.setFolder(dir_);
    art.setWindowMode(false);
    TextCache texts(canvas().renderer(), memory);
    TextStyle st;
    st.sizePx = 40;
    uint64_t frame = 1;
    // One call is one frame. The memory and both caches get the same number before anything is
    // drawn, since ages are compared across them.
    auto picture = [&](std::function<void()> draw) {
        memory->setFrame(frame);
        art.setFrame(frame);
        texts.setFrame(frame);
        ++frame;
        draw();
    };
    picture([&] { ASSERT_TRUE(texts.line("An old notice", st).fill); });
    // Two empty frames let the notice grow old: a texture drawn in the current or the last frame
    // would not be dropped.
    picture([] {});
    picture([] {});
    const size_t textBytes = texts.bytes();
    ASSERT_GT(textBytes, 0u);
    // This raster takes 128 * 256 * 4 = 131072 of the 163840 bytes. The text has to go first, as
    // the peak checked below may not pass the budget even for a moment.
    picture([&] { ASSERT_TRUE(art.get("solid", 128, 256).texture); });
    EXPECT_EQ(texts.size(), 0u) << "the least recently drawn texture went, text though it was";
    EXPECT_LE(memory->peakBytes(), 160u * 1024) << "room is made before a texture is";

    // Two rasters of 128 kB each, drawn every frame: over the budget, but made once.
    const uint64_t made = art.made();
    for (int i = 0; i < 5; ++i)
        picture([&] {
            art.get("solid", 128, 256);
            art.get("solid", 160, 320);
        });
    // The 128 wide raster existed already, so only the 160 wide one is new. Four more rounds make
    // nothing, because each frame needs both and neither may push the other out.
    EXPECT_EQ(art.made(), made + 1);
    EXPECT_EQ(memory->bytes(), art.bytes());

    // A new scene (or a full-screen advert) hides the last picture: its textures make room at once.
    memory->hidePrevious();
    picture([&] { art.get("solid", 112, 224); });
    // Both rasters were drawn in the last frame, which would normally protect them. After
    // hidePrevious they go at once, and only the new one of 112 * 224 * 4 = 100352 bytes is left.
    EXPECT_EQ(art.size(), 1u);
    EXPECT_LE(memory->bytes(), 160u * 1024);
}

// Thirty lines of another style fill the cache first, so a search for a texture to reuse has to
// get past them to the clock's own.
TEST_F(DrawCostTest, ALabelFindsItsOwnTexturesBehindManyStaleLinesOfOtherStyles) {
    TextStyle other;
    other.sizePx = 18;
    other.bold = false;
    canvas().clear({0, 0, 0, 1});
    for (int i = 0; i < 30; ++i) canvas().text("Page text " + std::to_string(i), {0, 0, 180, 40}, other);
    TextStyle clock;
    clock.sizePx = 22;
    clock.outline = true;
    // Forty values, each for five frames. If each value kept textures of its own, the cache would
    // grow to 70 lines instead of at most 33.
    for (int second = 59; second >= 20; --second)
        for (int f = 0; f < 5; ++f) {  // each value on screen for a few frames, as a countdown is
            canvas().clear({0, 0, 0, 1});
            canvas().text("0:" + std::to_string(second), {0, 0, 180, 40}, clock);
        }
    EXPECT_LE(canvas().texts().size(), 30u + 3) << "the countdown's values share a few textures";
}

// Draws the same text in a box that grows from a twentieth to full size and counts the lines
// rendered on the way. In a window one render is scaled; without one each step is laid out anew.
TEST_F(DrawCostTest, TextInAGrowingPopupIsRenderedOnceInAWindowAndAsBeforeHeadless) {
    TextStyle full;
    full.sizePx = 28;
    full.outline = true;
    full.outlineWidthPx = 3;
    full.marginPx = 4;
    full.minSizePx = 14;
    const RectF fullBox{10, 100, 160, 60};
    // Scales the box about its own middle, so the popup grows in place.
    auto boxAt = [&](float s) {
        const Vec2 c = fullBox.center();
        return RectF::centeredAt(c, fullBox.w * s, fullBox.h * s);
    };
    auto grow = [&](Canvas& c) {
        for (int step = 1; step <= 20; ++step) {
            TextStyle st = full;
            st.drawnScale = static_cast<float>(step) / 20;
            c.clear({0, 0, 0, 1});
            c.text("Target reached", boxAt(st.drawnScale), st);
        }
    };
    const uint64_t before = canvas().texts().rendered();
    std::vector<Canvas::DrawnText> log;
    canvas().setTextLog(&log);
    grow(canvas());
    // The canvas holds a pointer to the local log and outlives it, so the pointer must be taken
    // back before the test ends.
    canvas().setTextLog(nullptr);
    EXPECT_EQ(canvas().texts().rendered() - before, 1u) << "one line at full size, scaled at every step";
    ASSERT_EQ(log.size(), 20u);
    for (const Canvas::DrawnText& d : log) {
        EXPECT_GE(d.bounds.x, d.box.x - 0.5f);
        EXPECT_LE(d.bounds.x + d.bounds.w, d.box.x + d.box.w + 0.5f) << "inside its box at " << d.box.w;
    }
    const std::vector<Uint8> windowed = pixels();
    canvas().clear({0, 0, 0, 1});
    // The last step had a drawnScale of 20 / 20 = 1, so scaling must leave no trace in its
    // picture.
    canvas().text("Target reached", fullBox, full);
    EXPECT_EQ(pixels(), windowed) << "at full size it is the text drawn at full size";

    // Headless, each step is laid out at its own size, as the same text styled at that size.
    HeadlessSurface headless{180, 320};
    // This surface is never put into window mode, which is what makes it lay out each step
    // separately.
    headless.canvas().setAssetFolder(dir_);
    const uint64_t headlessBefore = headless.canvas().texts().rendered();
    grow(headless.canvas());
    EXPECT_GT(headless.canvas().texts().rendered() - headlessBefore, 10u);
    for (float s : {0.35f, 0.7f}) {
        TextStyle st = full;
        st.drawnScale = s;
        TextStyle scaled = full;
        scaled.sizePx *= s;
        scaled.marginPx *= s;
        scaled.minSizePx *= s;
        // Every length in the style shrinks with the text, but the outline never goes below one
        // pixel. At 0.35 the outline is 3 * 0.35 = 1.05, just above that limit.
        scaled.outlineWidthPx = std::max(1.f, scaled.outlineWidthPx * s);
        std::vector<Uint8> a(4u * 180 * 320), b(a.size());
        headless.canvas().clear({0, 0, 0, 1});
        headless.canvas().text("Target reached", boxAt(s), st);
        SDL_RenderReadPixels(headless.canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, a.data(), 180 * 4);
        headless.canvas().clear({0, 0, 0, 1});
        headless.canvas().text("Target reached", boxAt(s), scaled);
        SDL_RenderReadPixels(headless.canvas().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, b.data(), 180 * 4);
        EXPECT_EQ(a, b) << s;
    }
}

// A stretched opaque image hides the whole scene, so the calls for what lies under it must vanish,
// and return once it turns see-through.
TEST_F(DrawCostTest, NothingUnderAnOpaqueFullScreenImageIsDrawnInAWindow) {
    Engine e;
    e.create("camera").add<MainCamera>();
    e.create("bg").add<SpriteDisplay>("band", Vec2{6, 12});
    SceneObject& board = e.create("Board");
    board.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{200, 200});
    board.add<UiImage>("frame");
    SceneRenderer::draw(e, canvas());
    const size_t plain = canvas().stats().calls;
    ASSERT_TRUE(canvas().textures().get("band", 1, 1).texture);

    SceneObject& advert = e.create("Advert");
    advert.add<UiRect>().stretch();
    advert.add<UiImage>("solid");
    SceneRenderer::draw(e, canvas());
    EXPECT_LT(canvas().stats().calls, plain) << "only the cover itself (after the clear)";
    EXPECT_EQ(canvas().cover(), "solid");
    Color c{};
    ASSERT_TRUE(canvas().readPixel(4, 4, c));
    EXPECT_NEAR(c.b, 0xaa / 255.f, 0.02f);

    advert.get<UiImage>()->color.a = 0.5f;  // see-through: everything is drawn again
    SceneRenderer::draw(e, canvas());
    // All the earlier calls are back and the advert adds its own, hence more than before it
    // existed.
    EXPECT_GT(canvas().stats().calls, plain);
    EXPECT_EQ(canvas().cover(), "");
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

// Follows art made before it is shown: queued while its panel is hidden, finished off the frame,
// and turned into a texture only when drawn.
TEST_F(DrawCostTest, HiddenPanelsAreRasterisedAheadAtTheirLaidOutSizeOnlyInAWindow) {
    Engine e;
    SceneObject& shown = e.create("Shown");
    shown.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, -300}, Vec2{200, 200});
    // The list also names the image already on show, which needs no work, so it adds just one to
    // the three counted below.
    shown.add<UiImage>("band").laterImages = {"band", "page2"};  // a page it turns to
    std::ofstream(dir_ / "page2.svg") << kSolid;
    SceneObject& panel = e.create("Panel");
    panel.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{300, 400});
    panel.add<UiImage>("solid");
    SceneObject& page = e.create("Page");
    page.setParent(&panel, false);
    page.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{100, 100});
    page.add<UiImage>("frame");
    page.localScale = {0.5f, 0.5f, 1};  // on its way in: served from its full-size raster
    panel.setActive(false);

    TextureCache& cache = canvas().textures();
    uint64_t frame = 1;
    cache.setFrame(frame++);
    SceneRenderer::draw(e, canvas());
    // Hidden panels have to be laid out to learn their sizes. Kept here to show afterwards that
    // this did not move the visible one.
    const RectF shownAt = shown.get<UiRect>()->screenRect();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(SceneRenderer::prefetchHidden(e, canvas()), 3) << "the panel, its page, the shown one's next page";
    EXPECT_EQ(cache.size(), 1u) << "nothing becomes a texture before it is drawn";
    EXPECT_GT(cache.prefetched(), 0u);
    EXPECT_EQ(SceneRenderer::prefetchHidden(e, canvas()), 0) << "queued once";
    EXPECT_TRUE(shown.get<UiRect>()->screenRect() == shownAt) << "the shown layout is left as it was";
    EXPECT_EQ(UiSystem::of(e).hit(panel.get<UiRect>()->screenRect().center()), nullptr) << "hidden stays unhittable";

    // The count is taken once the rasters are ready, yet it rises by two when they are drawn: it
    // counts what becomes a texture, not what is prepared.
    cache.waitForRasters();
    const uint64_t made = cache.made();
    panel.setActive(true);
    cache.setFrame(frame++);
    SceneRenderer::draw(e, canvas());
    // What still waits is the page to turn to, 66 x 66 pixels for the shown 200 x 200 rectangle,
    // or 17424 bytes. Anything more would mean that a panel's raster was made at a size nobody
    // drew.
    EXPECT_EQ(cache.prefetched(), 4u * 66 * 66) << "both drawn at the sizes they were made at";
    EXPECT_EQ(cache.made(), made + 2);
    EXPECT_EQ(cache.size(), 3u) << "no second raster of either";
    EXPECT_GT(cache.prefetched(), 0u) << "the next page waits";
    shown.get<UiImage>()->image = "page2";
    cache.setFrame(frame++);
    SceneRenderer::draw(e, canvas());
    EXPECT_EQ(cache.prefetched(), 0u) << "the page turned to is drawn from what was made ahead";
    EXPECT_EQ(cache.made(), made + 3);

    // Headless drawing makes nothing ahead.
    canvas().setWindowMode(false);
    panel.setActive(false);
    SceneRenderer::draw(e, canvas());
    EXPECT_EQ(SceneRenderer::prefetchHidden(e, canvas()), 0);
    EXPECT_EQ(cache.prefetched(), 0u);
}

// Before a scene's first picture in a window, its largest art goes to the worker and the rest is made on
// this thread meanwhile: the picture is the one drawn without that, from as many rasters, none made twice.
TEST_F(DrawCostTest, AFirstPicturesLargestArtIsMadeOnTheWorkerAndDrawsTheSame) {
    Engine e;
    e.create("camera").add<MainCamera>();
    e.create("bg").add<SpriteDisplay>("solid", Vec2{6, 12});  // the backdrop, over the whole view
    addTwoSmallImages(e);
    TextureCache& cache = canvas().textures();
    auto picture = [&](bool prepared) {
        cache.clear();
        cache.setFrame(1);
        const uint64_t before = cache.made();
        if (prepared) {
            EXPECT_TRUE(SceneRenderer::prepareFirstPicture(e, canvas())) << "the backdrop goes to the worker";
            EXPECT_EQ(cache.made() - before, 2u) << "the two small images are made here";
            EXPECT_GT(cache.prefetched(), 0u);
        }
        canvas().clear({0, 0, 0, 1});
        SceneRenderer::draw(e, canvas());
        EXPECT_EQ(cache.made() - before, 3u) << "every raster once";
        EXPECT_EQ(cache.prefetched(), 0u) << "the backdrop drawn from what the worker made";
        return pixels();
    };
    const std::vector<Uint8> plain = picture(false);
    EXPECT_TRUE(picture(true) == plain);

    canvas().setWindowMode(false);
    EXPECT_FALSE(SceneRenderer::prepareFirstPicture(e, canvas())) << "headless pictures are drawn as they were";
    EXPECT_EQ(cache.prefetched(), 0u);
}

// A full-screen UI backdrop is rasterised to learn whether it hides what lies under it: before the first
// picture it goes to the worker while what is drawn over it is made here, and the picture is the same.
TEST_F(DrawCostTest, AFirstPicturesFullScreenUiBackdropIsMadeAheadAndDrawsTheSame) {
    Engine e;
    e.create("camera").add<MainCamera>();
    SceneObject& back = e.create("Back");
    back.add<UiRect>().stretch();
    back.add<UiImage>("solid");
    addTwoSmallImages(e);
    TextureCache& cache = canvas().textures();
    auto picture = [&](bool prepared) {
        cache.clear();
        cache.setFrame(1);
        const uint64_t before = cache.made();
        if (prepared) {
            SceneRenderer::prepareFirstPicture(e, canvas());
            EXPECT_EQ(cache.made() - before, 3u) << "the backdrop taken up to find the cover, the rest made";
        }
        canvas().clear({0, 0, 0, 1});
        SceneRenderer::draw(e, canvas());
        EXPECT_EQ(cache.made() - before, 3u) << "every raster once";
        EXPECT_EQ(cache.prefetched(), 0u);
        EXPECT_EQ(canvas().cover(), "solid");
        return pixels();
    };
    const std::vector<Uint8> plain = picture(false);
    EXPECT_TRUE(picture(true) == plain);
}

// Art made ahead is held to the budget of 102400 bytes on its own, apart from the textures on
// show: the 80000 bytes shown do not stop the band's 40000 from being accepted.
TEST_F(DrawCostTest, ArtMadeAheadWaitsWithinOneBudgetAndNothingShownMakesWayForIt) {
    TextureCache cache(canvas().renderer(), 100u << 10);
    cache.setFolder(dir_);
    cache.setFrame(1);
    ASSERT_TRUE(cache.get("solid", 100, 200).texture);  // 78 kB shown
    EXPECT_FALSE(cache.prefetch("frame", 200, 200)) << "156 kB is more than the whole budget";
    EXPECT_TRUE(cache.prefetch("band", 100, 100));
    // The band's 40000 and these 130 * 130 * 4 = 67600 bytes make 107600, over the budget, though
    // either would fit alone. The smaller frame below needs 10000 and fits.
    EXPECT_FALSE(cache.prefetch("frame", 130, 130)) << "what is queued counts";
    EXPECT_TRUE(cache.prefetch("frame", 50, 50));
    cache.waitForRasters();
    for (uint64_t f = 2; f < 10; ++f) cache.setFrame(f);  // not asked for since: still kept
    EXPECT_EQ(cache.size(), 1u) << "nothing made ahead is a texture yet";
    EXPECT_EQ(cache.memory().bytes(), 80000u);
    ASSERT_TRUE(cache.get("solid", 100, 200).texture);
    EXPECT_EQ(cache.get("frame", 50, 50).width, 50);
    EXPECT_EQ(cache.size(), 2u) << "the shown art stays beside it";
    // Drawing the frame took its 10000 bytes out of the waiting 50000.
    EXPECT_EQ(cache.prefetched(), 40000u) << "the band still waits";

    cache.dropUnusedSince(100);  // a scene change drops what was made ahead for the old scene
    EXPECT_EQ(cache.prefetched(), 0u);
    // After the drop the band can be queued afresh; its earlier request is not remembered.
    EXPECT_TRUE(cache.prefetch("band", 100, 100));
}

TEST_F(DrawCostTest, TurnedArtIsKeptAndCopiesTheRenderersOwnTurnedPicture) {
    ASSERT_TRUE(canvas().turnedArt()) << "a window-mode canvas on the software renderer keeps turned art";
    // Drawn as it would be without the keeping: every part turned by the renderer, tinted and blended.
    auto direct = [&](const Canvas::ImagePlan& plan, float angle, Color tint, const ImageStyle& style) {
        for (int i = 0; i < plan.parts; ++i) {
            const Canvas::ImagePlan::Part& p = plan.part[i];
            const SDL_Rect from{p.from[0], p.from[1], p.from[2], p.from[3]};
            const SDL_FRect to{p.to.x, p.to.y, p.to.w, p.to.h};
            const SDL_FPoint pivot{p.pivot.x, p.pivot.y};
            auto put = [&](SDL_BlendMode mode, Color c) {
                SDL_SetTextureColorMod(p.tex, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b));
                SDL_SetTextureAlphaMod(p.tex, Color::toByte(c.a));
                SDL_SetTextureBlendMode(p.tex, mode);
                SDL_RenderCopyExF(canvas().renderer(), p.tex, &from, &to, -angle, &pivot,
                                  style.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            };
            put(SDL_BLENDMODE_BLEND, tint);
            if (style.brighten > 0) put(SDL_BLENDMODE_ADD, tint.withAlpha(tint.a * style.brighten));
        }
    };
    struct Case {
        const char* art;
        RectF dst;
        float angle;
        bool flip;
        Color tint;
        float brighten;
        RectF clip;
    };
    const RectF all{0, 0, 180, 320};
    const Case cases[] = {
        {"solid", {20, 20, 60, 100}, 10, false, {1, 1, 1, 1}, 0, all},
        {"solid", {20.6f, 30.3f, 61.5f, 99.2f}, -33.3f, false, {1, 0.5f, 0.25f, 0.6f}, 0, all},
        {"band", {-40.5f, 90, 180, 180}, 47, false, {1, 1, 1, 1}, 0, all},  // off the left edge, cropped art
        {"frame", {5, 60, 170, 170}, 20, false, {1, 1, 1, 0.8f}, 0, all},  // two bands, two parts
        {"frame", {5, 60, 170, 170}, 0, true, {1, 1, 1, 1}, 0, all},  // mirrored, not turned
        {"solid", {30, 40, 100, 120}, 90, true, {1, 1, 1, 1}, 0.4f, all},  // brightened on hover
        {"band", {0, 100, 180, 180}, 180, false, {1, 1, 1, 1}, 0, {10, 150, 90, 100}},  // cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.art) + " at " + std::to_string(c.angle));
        ImageStyle style;
        style.flipX = c.flip;
        style.brighten = c.brighten;
        Canvas::ImagePlan plan;
        const uint64_t before = canvas().turnedArt()->made();
        canvas().clear({0.2f, 0.1f, 0.3f, 1});
        canvas().cut(&c.clip);
        ASSERT_TRUE(canvas().imageFootprint(c.art, c.dst, c.angle, c.tint, style, &plan).draws);
        direct(plan, c.angle, c.tint, style);
        const std::vector<Uint8> expected = pixels();
        for (int round = 0; round < 2; ++round) {
            canvas().clear({0.2f, 0.1f, 0.3f, 1});
            canvas().cut(&c.clip);
            canvas().image(c.art, c.dst, c.angle, c.tint, style);
            EXPECT_EQ(pixels(), expected) << "drawn from the kept picture, round " << round;
        }
        canvas().cut(nullptr);
        EXPECT_EQ(canvas().turnedArt()->made(), before + static_cast<uint64_t>(plan.parts))
            << "made once, then copied";
    }

    // A decoration turning on, picture after picture: only the angle it is at is kept.
    const size_t kept = canvas().turnedArt()->size();
    for (int step = 1; step <= 5; ++step) {
        canvas().clear({0, 0, 0, 1});
        canvas().image("solid", {40, 40, 64, 128}, 3.f * step);
    }
    EXPECT_EQ(canvas().turnedArt()->size(), kept + 1);
}

// What a window's partial frames begin with and keep the same (a backdrop, a board) is drawn once
// into a layer. Its art may then go from the cache without being made again, and a change under it
// drops the layer: every frame still matches the same calls drawn whole.
TEST_F(DrawCostTest, AStillLayerStandsInForTheArtUnderWhatMovesUntilThatArtChanges) {
    HeadlessSurface wholeSurface{180, 320};
    ASSERT_TRUE(wholeSurface.ok());
    Canvas& whole = wholeSurface.canvas();
    whole.setAssetFolder(dir_);
    whole.setWindowMode(true);
    FrameRecorder rec, wholeRec;
    rec.setPartial(true);
    RectF frameAt{0, 0, 180, 320};
    float y = 0;
    auto draw = [&](Canvas& c) {
        c.clear({0.1f, 0.1f, 0.1f, 1});
        c.image("solid", {0, 0, 180, 320});
        c.image("frame", frameAt);
        c.image("band", {0, y, 180, 180});
    };
    auto pixelsOf = [](Canvas& c) {
        std::vector<Uint8> px(4u * 180 * 320);
        SDL_RenderReadPixels(c.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 180 * 4);
        return px;
    };
    int frames = 0;
    auto step = [&](const char* when) {
        y += 1;
        ++frames;
        ASSERT_TRUE(rec.frame(canvas(), draw)) << when;
        wholeRec.frame(whole, draw);
        ASSERT_EQ(pixelsOf(canvas()), pixelsOf(whole)) << when << ", frame " << frames;
    };
    for (int i = 0; i < FrameRecorder::kLayerFrames + 5; ++i) step("before the layer");
    ASSERT_EQ(rec.layerCalls(), 3u) << "the clear and the two still images";
    const uint64_t layered = rec.layeredFrames();
    step("on the layer");
    EXPECT_GT(rec.layeredFrames(), layered);
    // Only the layer draws from their rasters, so they are let go; the band that moves keeps its own.
    EXPECT_EQ(canvas().textures().heldOpaque("solid", 180, 320), -1);
    EXPECT_EQ(canvas().textures().heldOpaque("frame", frameAt.w, frameAt.h), -1);
    EXPECT_NE(canvas().textures().heldOpaque("band", 180, 180), -1);

    const uint64_t made = canvas().textures().made();
    for (int i = 0; i < 5; ++i) step("its art gone");
    EXPECT_EQ(canvas().textures().made(), made) << "the layer's art is not made again while the layer stands";

    // A scene change keeps the last picture to fade out: it is taken from the layer, not from art
    // made again for it, and it is that picture.
    int scenes[2] = {};
    auto withKept = [&](Canvas& c) {
        draw(c);
        c.setScene(&scenes[0]);  // the first scene a canvas is told of leaves no picture
        c.setScene(&scenes[1]);
        c.keptPicture(1);
    };
    ASSERT_TRUE(rec.frame(canvas(), withKept));
    wholeRec.frame(whole, withKept);
    EXPECT_EQ(pixelsOf(canvas()), pixelsOf(whole)) << "the kept picture";
    EXPECT_EQ(canvas().textures().made(), made) << "no art made again for the kept picture";
    canvas().dropKeptPicture();
    whole.dropKeptPicture();
    for (int i = 0; i < 3; ++i) step("after the kept picture");

    // The backdrop, whose art went, is under the frame that moves: it is drawn again from its art.
    frameAt.x = 10;
    step("the frame moved");
    EXPECT_EQ(rec.layerCalls(), 0u);
    for (int i = 0; i < 3; ++i) step("after the layer");
}

TEST_F(DrawCostTest, PiecesUnderACutOfTheirOwnStayOutOfTheStillLayer) {
    FrameRecorder rec;
    rec.setPartial(true);
    float y = 0;
    auto draw = [&](Canvas& c) {
        c.clear({0.1f, 0.1f, 0.1f, 1});
        c.image("solid", {0, 0, 180, 320});
        c.image("frame", {0, 0, 180, 320});
        const RectF board{20, 40, 140, 140};
        c.cut(&board);
        c.image("band", {20, 40, 60, 60});  // a piece that happens to stand still
        c.cut(nullptr);
        c.image("band", {0, 200 + y, 180, 60});  // what moves
    };
    for (int i = 0; i < FrameRecorder::kLayerFrames + 5; ++i, y += 1) ASSERT_TRUE(rec.frame(canvas(), draw));
    EXPECT_EQ(rec.layerCalls(), 3u) << "the clear and the two drawings under the backdrop's cut";
}
