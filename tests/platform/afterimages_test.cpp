// What leaves the screen fades out as a picture while the game goes on at once: a hidden panel's
// ghost takes no press and fades (shrinking, unless its card keeps its size), a new scene starts
// under the old one's last picture and takes a press from its first frame. Each case is drawn the
// three ways a picture is made: straight onto the surface, recorded and drawn whole, recorded and
// redrawn only where it changed.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/scene.h"
#include "platform/device/Input.h"
#include "platform/render/Afterimages.h"
#include "platform/render/FrameRecorder.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/ui/ui.h"

using namespace engine;

namespace {

enum class Drawn { Straight, Whole, Partial };

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};
constexpr Vec2 kCentre{270, 480};
// Inside the card, 95 of its 100 half-width from the centre: outside it once shrunk below 95 %.
constexpr Vec2 kNearEdge{175, 480};

SceneObject& fullScreenButton(Engine& e, const char* name, Color c, int& clicks) {
    SceneObject& o = e.create(name);
    o.add<UiRect>().stretch();
    o.add<UiImage>("", c);
    o.add<UiButton>([&clicks] { ++clicks; });
    return o;
}

struct Afterimage : ::testing::TestWithParam<Drawn> {
    Engine eng;
    HeadlessSurface surface{540, 960};
    FrameRecorder recorder;
    int under = 0, onCard = 0, onNext = 0;
    ObjectRef panel;

    void SetUp() override {
        ASSERT_TRUE(surface.ok());
        recorder.setPartial(GetParam() == Drawn::Partial);
        eng.registerScene(0, {"menu"}, [this](Engine& e) {
            fullScreenButton(e, "Menu", kRed, under);
            SceneObject& layer = e.create("Panel");
            layer.add<UiRect>().stretch();
            layer.get<UiRect>()->fadeOutSeconds = 0.2f;
            SceneObject& card = e.create("Card", &layer);
            card.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{200, 200});
            card.get<UiRect>()->fadeOutScale = 0.9f;
            card.add<UiImage>("", kBlue);
            // Pressed, the card puts its panel away, as a panel's close button does.
            card.add<UiButton>([this] {
                ++onCard;
                panel->setActive(false);
            });
            panel = layer.ref();
        });
        eng.registerScene(1, {"next"}, [this](Engine& e) { fullScreenButton(e, "Next", kGreen, onNext); });
        eng.loadSceneNow("menu");
    }

    void frame(bool tapCentre = false) {
        eng.input().beginFrame();
        if (tapCentre) {
            eng.input().scriptDown(kCentre);
            eng.input().scriptUp();
        }
        eng.frame(1 / 60.f);
        if (eng.sceneStarting()) return;  // a window shows a scene once it has started
        auto draw = [this](Canvas& c) { SceneRenderer::draw(eng, c); };
        if (GetParam() == Drawn::Straight)
            draw(surface.canvas());
        else
            recorder.frame(surface.canvas(), draw);
    }
    Color at(Vec2 p) {
        Color c{};
        EXPECT_TRUE(surface.canvas().readPixel(static_cast<int>(p.x), static_cast<int>(p.y), c));
        return c;
    }
    bool fading() { return Afterimages::of(eng).fading(); }
};

std::string name(const ::testing::TestParamInfo<Drawn>& i) {
    return i.param == Drawn::Straight ? "Straight" : i.param == Drawn::Whole ? "RecordedWhole" : "RecordedInPart";
}

}  // namespace

TEST_P(Afterimage, AHiddenPanelsGhostTakesNoPressAndShrinksAsItFades) {
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_GT(at(kCentre).b, 0.99f);
    ASSERT_GT(at(kNearEdge).b, 0.99f);

    frame(/*tapCentre=*/true);
    ASSERT_EQ(onCard, 1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_GT(at(kCentre).b, 0.99f) << "the frame it is hidden, its picture is still up";
    frame(/*tapCentre=*/true);
    EXPECT_EQ(onCard, 1) << "the ghost takes no press";
    EXPECT_EQ(under, 1) << "what lies under it does";
    EXPECT_GT(at(kCentre).b, 0.5f) << "still fading";
    EXPECT_TRUE(fading());
    EXPECT_EQ(eng.nextChange(), 0) << "it asks for the frames it fades in";

    float last = at(kCentre).b;
    bool edgeGoneFirst = false;
    for (int i = 0; i < 12; ++i) {
        frame();
        const float b = at(kCentre).b;
        EXPECT_LE(b, last + 1e-3f) << "it only ever fades, frame " << i;
        last = b;
        if (b > 0.05f && at(kNearEdge).b < 0.01f) edgeGoneFirst = true;
    }
    EXPECT_TRUE(edgeGoneFirst) << "the card shrinks as it fades";
    frame();
    EXPECT_LT(at(kCentre).b, 0.01f) << "gone after a fifth of a second";
    EXPECT_GT(at(kCentre).r, 0.99f);
    EXPECT_FALSE(fading());
    EXPECT_EQ(eng.nextChange(), kNever) << "and the screen may sleep again";
}

TEST_P(Afterimage, ACardThatKeepsItsSizeOnlyFadesAndAReopenedPanelEndsItsGhost) {
    eng.find("Card")->get<UiRect>()->fadeOutScale = 1;  // as with reduced motion
    for (int i = 0; i < 3; ++i) frame();
    panel->setActive(false);
    for (int i = 0; i < 6; ++i) frame();
    const Color centre = at(kCentre), edge = at(kNearEdge);
    EXPECT_GT(centre.b, 0.05f);
    EXPECT_LT(centre.b, 0.95f);
    EXPECT_NEAR(edge.b, centre.b, 0.01f) << "nothing shrinks";

    panel->setActive(true);
    frame();
    EXPECT_TRUE(UiSystem::of(eng).closing().empty()) << "shown again, its ghost is gone";
    EXPECT_GT(at(kCentre).b, 0.99f);
    EXPECT_FALSE(fading());
}

TEST_P(Afterimage, ANewSceneStartsUnderTheOldPictureAndTakesAPressAtOnce) {
    for (int i = 0; i < 3; ++i) frame();
    eng.loadScene("next");
    frame();  // loads it at the end of the frame: not drawn yet
    frame(/*tapCentre=*/true);
    EXPECT_EQ(onNext, 1) << "the new scene takes a press on its first frame";
    EXPECT_EQ(onCard + under, 0);
    EXPECT_GT(at(kCentre).b, 0.99f) << "under the old screen's last picture, panel and all";
    EXPECT_GT(at({20, 20}).r, 0.99f);
    EXPECT_TRUE(fading());
    EXPECT_EQ(eng.nextChange(), 0);

    float lastGreen = 0;
    for (int i = 0; i < 14; ++i) {
        frame();
        const Color c = at({20, 20});
        EXPECT_GT(c.g, lastGreen) << "the old picture fades out, frame " << i;
        EXPECT_NEAR(c.r + c.g, 1, 0.02f) << "one over the other";
        lastGreen = c.g;
    }
    frame();
    EXPECT_GT(at({20, 20}).g, 0.99f);
    EXPECT_GT(at(kCentre).g, 0.99f) << "no ghost of the old scene's panel";
    EXPECT_FALSE(fading());
    EXPECT_FALSE(surface.canvas().hasKeptPicture()) << "its picture is let go";
    EXPECT_EQ(eng.nextChange(), kNever);
}

INSTANTIATE_TEST_SUITE_P(Drawn, Afterimage, ::testing::Values(Drawn::Straight, Drawn::Whole, Drawn::Partial), name);
