/*
 * Draws rectangles, SVG art and text onto an off-screen canvas and judges the picture by reading
 * single pixels back. The fixture gives each of its tests a fresh 200x300 surface, an art folder
 * holding two small SVGs, and a canvas cleared to a known colour, so a spot nothing was drawn on
 * still reads as that background. Colours are compared with a small tolerance, since blending and
 * 8-bit storage round them. The last two tests check plain arithmetic, the play area and the
 * texture size steps, and need no fixture.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/headless/HeadlessSurface.h"
#include "platform/storage/Log.h"
#include "platform/render/render.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Art written for the test: a red square, and a 1:2 image red on top and blue below.
const char* kRedSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
    R"(<rect width="32" height="32" fill="#ff0000"/></svg>)";
const char* kRedOverBlue =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="64" viewBox="0 0 32 64">)"
    R"(<rect width="32" height="32" fill="#ff0000"/><rect y="32" width="32" height="32" fill="#0000ff"/></svg>)";

// The background's three channels differ and none is 0 or 1, so a blend over it gives a distinct
// value in each.
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kBackground{0.2f, 0.4f, 0.6f, 1};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes whole.
        dir_ = fs::temp_directory_path() / ("plumtangle_render_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "red.svg") << kRedSquare;
        std::ofstream(dir_ / "redblue.svg") << kRedOverBlue;
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws on a surface
        // that failed to open.
        ASSERT_TRUE(surface_.ok());
        canvas().setAssetFolder(dir_);
        canvas().clear(kBackground);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Canvas& canvas() { return surface_.canvas(); }
    Color at(int x, int y) {
        Color c{};
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(canvas().readPixel(x, y, c)) << x << "," << y;
        return c;
    }

    fs::path dir_;
    HeadlessSurface surface_{200, 300};
};

::testing::AssertionResult near(Color got, Color want) {
    // 0.02 is about five steps of an 8-bit channel. Alpha is not compared.
    if (std::abs(got.r - want.r) < 0.02f && std::abs(got.g - want.g) < 0.02f && std::abs(got.b - want.b) < 0.02f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace

TEST_F(RenderTest, ClearAndBlendedRect) {
    EXPECT_EQ(canvas().width(), 200);
    EXPECT_EQ(canvas().height(), 300);
    for (auto [x, y] : {std::pair{0, 0}, {199, 299}, {100, 150}}) EXPECT_TRUE(near(at(x, y), kBackground));
    canvas().rect({10, 10, 20, 20}, kRed);
    canvas().rect({50, 10, 20, 20}, Color{1, 1, 1, 0.5f});
    EXPECT_TRUE(near(at(20, 20), kRed));
    EXPECT_TRUE(near(at(30, 20), kBackground)) << "the rect ends at x + w";
    // Half white over the background: 0.5 + 0.5 * 0.2 = 0.6 for red, and likewise 0.7 and 0.8.
    EXPECT_TRUE(near(at(60, 20), (Color{0.6f, 0.7f, 0.8f, 1})));
    Color outside;
    // Columns run from 0 to 199, so x = 200 is the first one outside and the read must report
    // failure.
    EXPECT_FALSE(canvas().readPixel(200, 0, outside));
}

TEST_F(RenderTest, SvgImageRotationAndFill) {
    canvas().image("red", {20, 20, 40, 40});
    EXPECT_TRUE(near(at(40, 40), kRed));
    EXPECT_TRUE(near(at(65, 40), kBackground));

    // 40x80 red-over-blue turned a quarter counter-clockwise: 80 wide, red now on the left.
    canvas().image("redblue.svg", {100, 100, 40, 80}, 90);
    // The box is centred on (120, 140), so after the turn it spans x 80 to 160 and y 120 to 160.
    // The point (120, 105) checked below lies in the unturned box but above the turned one.
    EXPECT_TRUE(near(at(90, 140), kRed));
    EXPECT_TRUE(near(at(150, 140), kBlue));
    EXPECT_TRUE(near(at(120, 105), kBackground)) << "no longer tall";

    // Horizontal fill from the left: the right half stays empty; flipped it is the other way.
    ImageStyle half;
    half.fillMethod = ImageStyle::FillMethod::Horizontal;
    half.fillAmount = 0.5f;
    // Half of 80 pixels fills x 20 to 60, which puts the sample at 30 inside and the one at 90
    // outside.
    canvas().image("red", {20, 200, 80, 40}, 0, {1, 1, 1, 1}, half);
    EXPECT_TRUE(near(at(30, 220), kRed));
    EXPECT_TRUE(near(at(90, 220), kBackground));
    half.flipX = true;
    canvas().image("red", {120, 200, 80, 40}, 0, {1, 1, 1, 0.5f}, half);
    EXPECT_TRUE(near(at(130, 220), kBackground));
    // Flipped, the filled half is x 160 to 200. Red at half alpha over the background gives 0.5 +
    // 0.1 = 0.6, 0.2 and 0.3.
    EXPECT_TRUE(near(at(190, 220), (Color{0.6f, 0.2f, 0.3f, 1}))) << "mirrored, and half see-through";
}

TEST_F(RenderTest, BrightenedImageLiftsItsColoursOnly) {
    ImageStyle lit;
    lit.brighten = 0.5f;
    // A dark red lifted by half of itself; the transparent surround of the art stays as it was.
    canvas().image("red", {20, 20, 40, 40}, 0, {0.4f, 0.4f, 0.4f, 1}, lit);
    // The tint brings red down to 0.4, and brightening adds half of that: 0.4 + 0.2 = 0.6. Green
    // and blue are 0 and so stay 0.
    EXPECT_TRUE(near(at(40, 40), (Color{0.6f, 0, 0, 1})));
    canvas().image("redblue.svg", {100, 20, 40, 80}, 0, {0.4f, 0.4f, 0.4f, 1});
    EXPECT_TRUE(near(at(120, 40), (Color{0.4f, 0, 0, 1}))) << "none without it";
    EXPECT_TRUE(near(at(70, 40), kBackground));
}

TEST_F(RenderTest, RadialFillCoversTheSweptQuarters) {
    ImageStyle clock;
    clock.fillMethod = ImageStyle::FillMethod::Radial360;
    clock.fillOrigin = ImageStyle::RadialTop;
    clock.fillAmount = 0.25f;  // clockwise from 12 to 3 o'clock: the top right quarter
    // The centre is (100, 100), and each of the four samples sits 25 pixels from it both ways, one
    // to a quarter.
    canvas().image("red", {50, 50, 100, 100}, 0, {1, 1, 1, 1}, clock);
    EXPECT_TRUE(near(at(125, 75), kRed));
    EXPECT_TRUE(near(at(75, 75), kBackground));
    EXPECT_TRUE(near(at(125, 125), kBackground));
    EXPECT_TRUE(near(at(75, 125), kBackground));
}

TEST_F(RenderTest, MissingImageDrawsAPlaceholderAndLogsOnce) {
    // The capture has to exist before the first draw, or the one expected message would be missed.
    Log::Capture log;
    for (int i = 0; i < 3; ++i) canvas().image("no_such_art", {0, 0, 10, 10});
    EXPECT_TRUE(near(at(5, 5), (Color{1, 0, 1, 1})));
    EXPECT_EQ(log.count("no_such_art"), 1u);
}

TEST_F(RenderTest, TextDrawsInItsColourWithinTheAlignedBox) {
    ASSERT_TRUE(canvas().texts().hasFont()) << "fonts-dejavu-core is needed";
    TextStyle st;
    st.sizePx = 40;
    st.color = {1, 1, 0, 1};
    st.outline = true;
    st.outlineColor = {0, 0, 0, 1};
    st.hAlign = TextStyle::HAlign::Left;
    st.vAlign = TextStyle::VAlign::Top;
    Vec2 one = canvas().measureText("88", st);
    Vec2 two = canvas().measureText("88\n8", st);
    EXPECT_GT(one.x, 20);
    EXPECT_NEAR(two.x, one.x, 0.5f) << "width of the widest line";
    // The factor is below 2 because line spacing depends on the font.
    EXPECT_GT(two.y, one.y * 1.6f);

    canvas().text("88\n8", {0, 0, 200, 300}, st);
    int yellow = 0, black = 0, right = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            Color c = at(x, y);
            // The limits admit nearly pure colours only, so the blended pixels at glyph edges
            // count neither as text nor as outline.
            if (c.r > 0.9f && c.g > 0.9f && c.b < 0.1f) {
                ++yellow;
                // The text starts at (0, 0), so its measured size can be compared with pixel
                // positions directly. Two pixels of slack are allowed, and overflow at the bottom
                // is counted as well as at the right.
                if (x > one.x + 2 || y > two.y + 2) ++right;
            }
            if (c.r < 0.1f && c.g < 0.1f && c.b < 0.1f) ++black;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_GT(black, 50) << "outline";
    EXPECT_EQ(right, 0) << "text stays within its measured size at the top left";
}

TEST_F(RenderTest, ALineWiderThanItsBoxWrapsAtSpaces) {
    ASSERT_TRUE(canvas().texts().hasFont()) << "fonts-dejavu-core is needed";
    TextStyle st;
    st.sizePx = 20;
    st.color = {1, 1, 0, 1};
    st.hAlign = TextStyle::HAlign::Left;
    st.vAlign = TextStyle::VAlign::Top;
    const Vec2 single = canvas().measureText("88 88", st);
    const RectF box{10, 10, single.x - 4, 200};  // a little too narrow for both words
    canvas().text("88 88", box, st);
    int outside = 0, lowest = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            Color c = at(x, y);
            if (c.r > 0.9f && c.g > 0.9f && c.b < 0.1f) {
                if (x >= box.x + box.w) ++outside;
                // Starts from 0, so a canvas with no text at all fails the last check even though
                // it passes the one on the right edge.
                lowest = std::max(lowest, y);
            }
        }
    EXPECT_EQ(outside, 0) << "no glyph past the box's right edge";
    EXPECT_GT(lowest, box.y + single.y) << "the second word went onto a second line";
}

TEST_F(RenderTest, ScreenshotRoundTripsThroughPng) {
    canvas().rect({0, 0, 100, 300}, kRed);
    // Nothing here creates the "shots" folder, so the screenshot must succeed although the parent
    // folder is missing.
    fs::path png = dir_ / "shots" / "frame.png";
    ASSERT_TRUE(canvas().screenshot(png.string()));
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded PNG may have another pixel layout. RGBA32 puts the bytes in the order r, g, b, a on
    // any machine, which the reader below relies on. The conversion returns a new surface, so both
    // have to be freed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 200);
    EXPECT_EQ(rgba->h, 300);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be padded beyond w * 4.
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color::fromBytes(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(near(pixel(50, 150), kRed));
    EXPECT_TRUE(near(pixel(150, 150), kBackground));
    SDL_FreeSurface(rgba);
}

TEST(PlayArea, LargestPortraitRectangleCentred) {
    struct Case {
        float w, h;
        RectF want;
    };
    // The area is 9:16. A height of 1000 allows a width of 562.5, leaving (1000 - 562.5) / 2 =
    // 218.75 on each side; 540 wide needs 960 of the 1200 high, leaving 120 above and below. A
    // width of zero gives an empty rectangle.
    const Case cases[] = {{1000, 1000, {218.75f, 0, 562.5f, 1000}},
                          {540, 960, {0, 0, 540, 960}},
                          {540, 1200, {0, 120, 540, 960}},
                          {0, 100, {}}};
    for (const Case& c : cases) {
        RectF r = Canvas::playAreaFor(c.w, c.h);
        EXPECT_FLOAT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.y, c.want.y);
        EXPECT_FLOAT_EQ(r.w, c.want.w);
        EXPECT_FLOAT_EQ(r.h, c.want.h);
    }
    HeadlessSurface square(1000, 1000);
    EXPECT_FLOAT_EQ(square.canvas().playArea().w, 562.5f);
}

TEST(TextureCacheBucket, RoundsUpInCoarseSteps) {
    struct Case {
        float need;
        int want;
    };
    // An exact step stays as it is (16), and one past it goes up (17 to 32). The steps widen with
    // size: 129 goes to 144, a step of 16, while 300 goes to 320 where steps of 16 would give 304.
    for (Case c : {Case{1, 16}, {16, 16}, {17, 32}, {100, 112}, {129, 144}, {300, 320}, {1000, 1024}}) {
        EXPECT_EQ(TextureCache::bucket(c.need), c.want) << c.need;
    }
}
