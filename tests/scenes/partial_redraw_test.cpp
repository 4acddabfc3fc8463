// A window on the software renderer redraws only where its picture changed. Over a played level, the
// menu and every panel the menu opens, each frame so redrawn is compared with the same frame drawn
// whole: they must match pixel for pixel, every frame, whether a box is drawn call by call or starts
// from the still layer under what moves, and whether art is blended by the canvas or by the renderer.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/GameFixture.h"
#include "platform/render/FrameRecorder.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "play/Autoplayer.h"
#include "flow/touchSceen.h"
#include "services/AdScreen.h"
#include "services/GDPR_Settings.h"

namespace {

struct PartialRedraw : GameFixture {
    // Both drawn as in a window; one keeps its pixels and redraws what changed, one draws it all.
    engine::HeadlessSurface partial{540, 960}, whole{540, 960};
    engine::FrameRecorder recorder, wholeRecorder;
    std::string screen = "start";
    int frames = 0, mismatches = 0;
    double drawnShare = 0;

    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(partial.ok() && whole.ok());
        partial.canvas().setWindowMode(true);
        whole.canvas().setWindowMode(true);
        // Room for all the art, so both caches hold the same rasters: the partial side does not
        // look up what its still layer holds, and what a budget then drops would differ.
        partial.canvas().setTextureBudget(size_t{256} << 20);
        whole.canvas().setTextureBudget(size_t{256} << 20);
        recorder.setPartial(true);
        // The whole picture is put down by the renderer's own blits alone, so the art the partial
        // side blends itself is held to them as well.
        whole.canvas().setPixelOutput(static_cast<SDL_Surface*>(nullptr));
    }

    std::vector<Uint8> pixels(engine::Canvas& c) {
        std::vector<Uint8> px(4u * 540 * 960);
        SDL_RenderReadPixels(c.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 540 * 4);
        return px;
    }

    // One frame of the game, then its picture both ways.
    void frame() {
        GameFixture::step(1);
        // The sharper rasters made on the worker are taken up by both at the same picture.
        partial.canvas().textures().waitForRasters();
        whole.canvas().textures().waitForRasters();
        const bool drawn = recorder.frame(partial.canvas(), [this](engine::Canvas& c) { engine::SceneRenderer::draw(eng, c); });
        // Drawn whole whenever it changed, as a window on a GPU does.
        wholeRecorder.frame(whole.canvas(), [this](engine::Canvas& c) { engine::SceneRenderer::draw(eng, c); });
        ++frames;
        if (!drawn) return;
        const std::vector<Uint8> a = pixels(partial.canvas()), b = pixels(whole.canvas());
        if (std::memcmp(a.data(), b.data(), a.size()) == 0 || ++mismatches > 3) return;
        size_t differ = 0, first = a.size();
        for (size_t i = 0; i < a.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 4) != 0) ++differ, first = std::min(first, i / 4);
        ADD_FAILURE() << screen << ", frame " << frames << ": " << differ << " pixels differ, the first at ("
                      << first % 540 << ", " << first / 540 << "); " << recorder.changed().size()
                      << " boxes redrawn";
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(float s) { run(int(s * 60 + 0.5f)); }
    bool until(const std::string& name, float s) {
        for (int i = 0; i < int(s * 60) && !shown(name); ++i) frame();
        return shown(name);
    }
    void closeAdverts() {
        until(AdScreen::kScreenName, 6);
        for (int i = 0; i < 20 && shown(AdScreen::kScreenName); ++i) {
            seconds(0.5f);
            click(AdScreen::kCloseName);
            run(2);
        }
    }
};

}  // namespace

TEST_F(PartialRedraw, MatchesWholeFramesOverAPlayedLevel) {
    Autoplayer::install(eng);
    startLevel(1, 14, 100000);
    screen = "play";
    seconds(8);
    EXPECT_GT(GlobalValues::Score, 0) << "the level was played";
    screen = "pause";
    eng.findBehaviour<touchSceen>()->pauseButton();
    closeAdverts();
    seconds(1.5f);
    click("ResumeButton");
    screen = "time running out";
    seconds(4);
    EXPECT_GT(recorder.partialFrames(), recorder.drawnFrames() / 2) << "most frames were redrawn in part";
    EXPECT_LT(recorder.redrawnPixels(), recorder.outputPixels() / 2);
    // The backdrop and the board under the tiles were taken from the still layer, and the comparison
    // above covered those frames.
    EXPECT_GT(recorder.layeredFrames(), recorder.partialFrames() / 2);
}

TEST_F(PartialRedraw, MatchesWholeFramesOverTheMenuAndItsPanels) {
    prefs.setInt(GDPR_Settings::isEUCountryKey, 1);
    eng.shareSheet().clipboardHandler = [](const std::string&) { return true; };
    eng.loadSceneNow("welcome");
    screen = "loading";
    seconds(4.5f);
    screen = "level list";
    click("LevelsButton");
    seconds(1);
    click("BackButton");
    screen = "spin wheel";
    click("GiftButton");
    seconds(0.5f);
    click("SpinButton");
    ASSERT_TRUE(until("PrizeMessage", 20));
    seconds(1);
    clickIn("SpinWheelScreen", "CloseButton");
    seconds(0.5f);
    screen = "tutorial";
    click("HelpButton");
    for (int page = 2; page <= 4; ++page) {
        seconds(0.3f);
        click("NextButton");
    }
    seconds(0.3f);
    screen = "rules";
    click("RulesButton");
    seconds(0.5f);
    eng.input().scriptBack();
    seconds(0.5f);
    clickIn("TutorialPanel", "PlayButton");
    seconds(0.5f);
    screen = "quit window";
    click("QuitButton");
    closeAdverts();
    seconds(1.5f);
    click("NoButton");
    seconds(0.5f);
    screen = "ads settings";
    click("AdsSettingsButton");
    seconds(0.5f);
    clickIn("AdsSettings", "CloseButton");
    seconds(0.5f);
    screen = "share notice";
    click("ShareButton");
    seconds(1);
    EXPECT_GT(recorder.partialFrames(), 0u);
}
