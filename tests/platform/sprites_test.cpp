#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/render/headless/HeadlessSurface.h"
#include "platform/core/scene.h"
#include "platform/render/SpriteCut.h"
#include "platform/render/sprites.h"
#include "platform/ui/ui.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The background colour is far from red, blue and black, so a pixel where nothing was drawn can't
// pass for a sprite or a letterbox bar.
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kSky{0.2f, 0.4f, 0.6f, 1};

// Allows 0.03 per channel, about 7 steps of 255, for rounding on the way through the canvas. Alpha
// is not compared.
bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
}

// A 540x960 surface, art for a red and a blue square, a camera at the origin 5 units high
// (96 pixels per unit).
class DrawPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side from deleting each
        // other's art.
        dir_ = fs::temp_directory_path() / ("plumtangle_sprites_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        for (auto [name, fill] : {std::pair{"red", "#ff0000"}, std::pair{"blue", "#0000ff"}})
            std::ofstream(dir_ / (std::string(name) + ".svg"))
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill=")"
                << fill << R"("/></svg>)";
        ASSERT_TRUE(surface_->ok());
        surface_->canvas().setAssetFolder(dir_);
        auto& cam = engine_.create("Main Camera").add<MainCamera>();
        cam.clearColor = kSky;
    }
    void TearDown() override { fs::remove_all(dir_); }

    SpriteDisplay& sprite(const char* image, Vec3 at, int order = 0) {
        SceneObject& o = engine_.create(image);
        o.localPosition = at;
        auto& s = o.add<SpriteDisplay>(image, Vec2{1, 1});
        s.sortingOrder = order;
        return s;
    }
    // Draws the whole scene anew on each call. Pixel y counts downwards from the top.
    Color at(int x, int y) {
        SceneRenderer::draw(engine_, surface_->canvas());
        Color c{};
        EXPECT_TRUE(surface_->canvas().readPixel(x, y, c));
        return c;
    }

    fs::path dir_;
    Engine engine_;
    std::unique_ptr<HeadlessSurface> surface_ = std::make_unique<HeadlessSurface>(540, 960);
};

TEST_F(DrawPassTest, SpriteLandsWhereTheCameraPutsIt) {
    sprite("red", {1, 2, 0});
    // (1, 2) world -> (270 + 96, 480 - 192); the sprite is 96 px wide.
    EXPECT_TRUE(near(at(366, 288), kRed));
    // The sprite reaches 48 pixels from its centre, so a probe at 52 is just outside.
    EXPECT_TRUE(near(at(366 + 52, 288), kSky));
    EXPECT_TRUE(near(at(366, 288 + 52), kSky));
    // The way back: (366 - 270) / 96 = 1 and (480 - 288) / 96 = 2.
    EXPECT_EQ(MainCamera::current(engine_)->screenToWorld({366, 288}), Vec2(1, 2));
}

// Both squares lie on the centre pixel, so its colour tells which was drawn last.
TEST_F(DrawPassTest, SortingOrderBeatsZAndLargerZIsFurtherBack) {
    struct Case {
        int redOrder;
        float redZ;
        int blueOrder;
        float blueZ;
        Color front;
    } cases[] = {
        {1, 5, 0, -5, kRed},  // higher order in front although further back
        {0, 5, 1, -5, kBlue},
        {0, 1, 0, 0, kBlue},  // same order: the nearer one
        {0, -1, 0, 0, kRed},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so sprites of earlier cases are not in the scene. The
        // surface is shared and drawn over.
        Engine e;
        e.create("cam").add<MainCamera>();
        SceneObject& r = e.create("r");
        r.localPosition = {0, 0, c.redZ};
        r.add<SpriteDisplay>("red", Vec2{1, 1}).sortingOrder = c.redOrder;
        SceneObject& b = e.create("b");
        b.localPosition = {0, 0, c.blueZ};
        b.add<SpriteDisplay>("blue", Vec2{1, 1}).sortingOrder = c.blueOrder;
        SceneRenderer::draw(e, surface_->canvas());
        Color px{};
        ASSERT_TRUE(surface_->canvas().readPixel(270, 480, px));
        EXPECT_TRUE(near(px, c.front)) << c.redOrder << " " << c.redZ << " / " << c.blueOrder << " " << c.blueZ;
    }
}

// The two squares sit one unit left and right of the centre, at pixels 174 and 366. One is
// silenced through its object, the other through its own switch.
TEST_F(DrawPassTest, HiddenObjectsAndSwitchedOffSpritesAreNotDrawn) {
    SpriteDisplay& hidden = sprite("red", {-1, 0, 0});
    SpriteDisplay& off = sprite("red", {1, 0, 0});
    hidden.object().setActive(false);
    off.setEnabled(false);
    EXPECT_TRUE(near(at(270 - 96, 480), kSky));
    EXPECT_TRUE(near(at(270 + 96, 480), kSky));
    off.setEnabled(true);
    EXPECT_TRUE(near(at(270 + 96, 480), kRed));
}

TEST_F(DrawPassTest, SpritesThatComeAndGoBetweenPicturesAreDrawnAsTheyStand) {
    SpriteDisplay& red = sprite("red", {-1, 0, 0});
    SceneObject& tmpl = engine_.createTemplate("blue tile");
    tmpl.add<SpriteDisplay>("blue", Vec2{1, 1});
    EXPECT_TRUE(near(at(270 - 96, 480), kRed));
    EXPECT_TRUE(near(at(270, 480), kSky));  // a template is never drawn
    // A copy of the template, a sprite on an object drawn before, and a second sprite on one object.
    engine_.spawn(tmpl, {0, 0, 0}, 0);
    SceneObject& later = engine_.create("later");
    later.localPosition = {1, 0, 0};
    EXPECT_TRUE(near(at(270 + 96, 480), kSky));
    later.add<SpriteDisplay>("blue", Vec2{1, 1});
    red.object().add<SpriteDisplay>("blue", Vec2{1, 1}).sortingOrder = 1;
    EXPECT_TRUE(near(at(270, 480), kBlue));
    EXPECT_TRUE(near(at(270 + 96, 480), kBlue));
    EXPECT_TRUE(near(at(270 - 96, 480), kBlue));
    engine_.destroy(&red.object());
    engine_.frame(1.f / 60);
    EXPECT_TRUE(near(at(270 - 96, 480), kSky));
    EXPECT_TRUE(near(at(270, 480), kBlue));
}

TEST_F(DrawPassTest, ASpriteShrunkByItsOwnScaleIsDrawnFromItsFullSizeRaster) {
    surface_->canvas().setWindowMode(true);
    SpriteDisplay& s = sprite("red", {0, 0, 0});
    s.object().localScale = {0.5f, 0.5f, 1};  // a banner on its way in: 48 of its 96 pixels
    EXPECT_TRUE(near(at(270 + 20, 480), kRed));
    EXPECT_TRUE(near(at(270 + 30, 480), kSky));
    EXPECT_GE(surface_->canvas().textures().heldOpaque("red", 96, 96), 0);
    EXPECT_LT(surface_->canvas().textures().heldOpaque("red", 48, 48), 0);
}

// On a 1000 x 1000 surface the 540:960 play area takes the full height and 1000 * 540 / 960 =
// 562.5 in width, which leaves bars of (1000 - 562.5) / 2 = 218.75 on both sides. Lengths grow by
// 1000 / 960, so 54 x 96 becomes 56.25 x 100.
TEST_F(DrawPassTest, UiMapsOntoTheLetterboxedPlayArea) {
    ASSERT_TRUE(surface_->resize(1000, 1000));
    surface_->canvas().setAssetFolder(dir_);
    SceneObject& o = engine_.create("corner");
    auto& r = o.add<UiRect>(Vec2{0, 0}, Vec2{0, 0}, Vec2{54, 96});
    // With anchors and pivot at zero, the rectangle starts exactly in the corner of the play area.
    r.pivot = {0, 0};
    o.add<UiImage>("", kRed);
    Color bar = at(100, 500);  // draws, and so lays out
    EXPECT_TRUE(near(bar, Color::black()));
    // Valid only after the draw above, which does the layout.
    const RectF s = r.screenRect();
    EXPECT_NEAR(s.x, 218.75f, 0.01f);
    EXPECT_NEAR(s.y, 0, 0.01f);
    EXPECT_NEAR(s.w, 54 * 1000 / 960.f, 0.01f);
    EXPECT_NEAR(s.h, 100, 0.01f);
    EXPECT_TRUE(near(at(240, 50), kRed));
    // 150 lies below the 100 pixel high rectangle but still inside the play area, so the camera's
    // background shows.
    EXPECT_TRUE(near(at(240, 150), kSky));
}

// Queues two overlays from the GUI pass in the given order.
class Overlays : public Cloneable<Overlays, Behaviour> {
public:
    struct Item {
        Color c;
        int depth;
    };
    std::vector<Item> items;
    void onGui() override {
        for (auto& i : items) Gui::drawOverlay(i.c, i.depth);
    }
};

// The probe at (100, 100) is clear of the blue sprite, which covers x from 222 to 318, so it sees
// overlays over plain background.
TEST_F(DrawPassTest, LowerOverlayDepthLiesInFront) {
    sprite("blue", {0, 0, 0});
    auto& ov = engine_.create("fade").add<Overlays>();
    engine_.frame(1 / 60.f);  // starts the behaviour; the GUI pass only runs started ones
    // The first two cases queue the same pair in both orders: depth -1000 wins over 0 either way.
    // Call order decides only between equal depths, where the later one lies on top.
    struct Case {
        std::vector<Overlays::Item> items;
        Color front;
    } cases[] = {
        {{{kRed, 0}, {kBlue, -1000}}, kBlue},
        {{{kBlue, -1000}, {kRed, 0}}, kBlue},
        {{{kRed, 5}, {kBlue, 5}}, kBlue},  // same depth: call order
        {{{kRed, 0}, {kBlue.withAlpha(0), -1}}, kRed},  // a clear tint leaves what is below
    };
    for (auto& c : cases) {
        ov.items = c.items;
        EXPECT_TRUE(near(at(100, 100), c.front));
    }
    ov.items = {{Color::black().withAlpha(0.5f), -1000}};
    Color half = at(100, 100);
    // Black at half strength halves what is below: 0.6 * 0.5 = 0.3.
    EXPECT_NEAR(half.b, kSky.b * 0.5f, 0.03f);
}

}  // namespace

TEST_F(DrawPassTest, ASpriteCutKeepsTheChildrenOfItsObjectInsideItsRectangle) {
    // A board 2 units wide and high around (0, -1); its child straddles the top edge at y = 0.
    SceneObject& board = engine_.create("board");
    board.localPosition = {0, -2, 0};
    board.add<SpriteCut>(Vec2{0, 1}, Vec2{2, 2});
    SceneObject& tile = engine_.create("tile", &board);
    tile.localPosition = {0, 2, 0};
    tile.add<SpriteDisplay>("red", Vec2{1, 1});
    sprite("blue", {1.5f, 0, 0});  // not under the board: drawn whole
    // The tile covers y from -0.5 to 0.5: only its lower half is inside.
    EXPECT_TRUE(near(at(270, 480 + 24), kRed));
    EXPECT_TRUE(near(at(270, 480 - 24), kSky)) << "above the board's top edge";
    EXPECT_TRUE(near(at(270 + 144, 480 - 24), kBlue));
    tile.localPosition = {0, 0.5f, 0};
    EXPECT_TRUE(near(at(270, 480 - 24), kSky));  // the child's position follows its parent's
    board.get<SpriteCut>()->setEnabled(false);
    tile.localPosition = {0, 2, 0};
    EXPECT_TRUE(near(at(270, 480 - 24), kRed));
}
