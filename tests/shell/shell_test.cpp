/*
 * Runs the menu's shell parts in a bare engine and checks them frame by frame: the music player,
 * the loading scene with its fade, the screen fit, the random background and the turning
 * decoration. Each test builds only the objects or scenes it needs, then moves time on in frames
 * of 1/60 s and reads the components' state. Sound is recorded with the engine's own clock, so a
 * test can count how often a clip was started. The fade test runs its own loop, because it needs a
 * GUI pass after each frame.
 */
#include <gtest/gtest.h>

#include "levels/PlayerInfo.h"
#include "platform/audio/AudioDevice.h"
#include "platform/device/Device.h"
#include "platform/render/Gui.h"
#include "platform/core/Random.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/core/Time.h"
#include "platform/storage/Prefs.h"
#include "platform/core/scene.h"
#include "scenes/SceneBasics.h"
#include "scenes/LoadingScene.h"
#include "shell/Backgrounds.h"
#include "shell/Fading.h"
#include "shell/Screenresuluton.h"
#include "session/TraverseScreenScript.h"
#include "shell/rotation.h"
#include "../support/FreshProcess.h"
#include "../support/WakeWatch.h"

using namespace engine;

namespace {

// Members are built in the order they are declared, so eng has to stand before prefs and audio,
// which are references taken from it.
struct ShellTest : ::testing::Test {
    FreshProcess process;
    Engine eng;
    Prefs& prefs = eng.prefs();
    AudioDevice& audio = eng.setAudio(std::make_unique<AudioDevice>());
    WakeWatch wakes;
    void SetUp() override {
        audio.setRecording(true);
        audio.setClock([this] { return eng.clock().time; });
    }
    void step(float seconds) {
        wakes.stepBegins();
        // Rounds to the nearest whole frame: 3.55 s gives 213 frames and 0.02 s gives one.
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) {
            eng.frame(1.0f / 60);
            wakes.afterFrame(eng);
        }
    }
    size_t plays(const std::string& clip) const {
        size_t n = 0;
        for (const PlayedSound& p : audio.played()) n += p.name == clip;
        return n;
    }
};

}  // namespace

TEST_F(ShellTest, OneMusicPlayerLivesAcrossSceneLoadsAndGoesOnPlaying) {
    eng.registerScene(0, {"a"}, [](Engine& e) { buildMusicPlayer(e); });
    eng.registerScene(1, {"b"}, [](Engine& e) { buildMusicPlayer(e); });
    eng.loadSceneNow("a");
    step(0.1f);
    TraverseScreenScript* first = TraverseScreenScript::traverScreen.get();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->audioSrc->mute());  // the stored switch is on by default
    TraverseScreenScript::playMusic(0);
    // The second "a" loads the scene that is already open, which must not add a second player
    // either.
    for (const char* next : {"b", "a", "a"}) {
        eng.loadScene(next);
        step(0.1f);
        EXPECT_EQ(eng.findAll<TraverseScreenScript>().size(), 1u) << next;
        EXPECT_EQ(TraverseScreenScript::traverScreen.get(), first);
    }
    EXPECT_TRUE(first->audioSrc->isPlaying());
    EXPECT_EQ(plays("music_menu"), 1u);  // the player itself never restarts the music
}

TEST_F(ShellTest, StoredSoundSwitchDecidesMuteAndIsWrittenBackWhenThePlayerGoes) {
    // Stored before the scene loads, since the player takes its mute state from it as the scene is
    // built.
    prefs.setInt(PlayerInfo::SOUND_ON_KEY, 0);
    eng.registerScene(0, {"a"}, [](Engine& e) { buildMusicPlayer(e); });
    eng.loadSceneNow("a");
    TraverseScreenScript* t = TraverseScreenScript::traverScreen.get();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(TraverseScreenScript::isMusic);
    EXPECT_TRUE(t->audioSrc->mute());
    TraverseScreenScript::isMusic = true;
    eng.destroy(&t->object());
    step(0.02f);
    // The fallback of -1 differs from both stored states, so a missing key could not pass for a
    // written one.
    EXPECT_EQ(prefs.getInt(PlayerInfo::SOUND_ON_KEY, -1), 1);
    EXPECT_FALSE(TraverseScreenScript::traverScreen);
}

TEST_F(ShellTest, LoadingWaitsFadesOutThenOpensTheMenu) {
    eng.registerScene(1, {"loading"}, buildLoadingScene);
    eng.registerScene(2, {"welcome"}, [](Engine& e) { e.create("Menu"); });
    eng.loadSceneNow(1);
    Fading* fade = eng.find("ScaleScreen")->get<Fading>();
    // Frame counts add up over the steps: 213 frames end at 3.55 s, 219 at 3.65 s, 243 at 4.05 s
    // and 249 at 4.15 s. The checks so stand on both sides of the fade's start at 3.6 s and of the
    // scene change at 4.1 s.
    step(3.55f);
    EXPECT_EQ(fade->fadeDir, -1);
    step(0.1f);
    EXPECT_EQ(fade->fadeDir, 1);  // the fade-out began at 3.6 s
    step(0.4f);
    EXPECT_EQ(eng.activeSceneName(), "loading");
    step(0.1f);
    EXPECT_EQ(eng.activeSceneName(), "welcome");  // after the 0.5 s the fade reports
}

TEST_F(ShellTest, FadeMovesAtItsSpeedAndStaysInRange) {
    SceneObject& o = eng.create("ScaleScreen");
    auto& f = o.add<Fading>();
    auto pass = [&](float seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) {
            eng.frame(1.0f / 60);
            eng.gui().begin();
            eng.guiPass();
        }
    };
    // Alpha goes from 1 to 0.5 in one second, a speed of 0.5 a second. Two more seconds would take
    // it to -0.5, so the exact 0 below shows the clamp; three seconds upward would likewise reach
    // 1.5 and must stop at 1.
    pass(1.0f);
    EXPECT_NEAR(f.alpha, 0.5f, 0.02f);
    ASSERT_FALSE(eng.gui().sorted().empty());
    EXPECT_EQ(eng.gui().sorted().back().depth, -1000);
    EXPECT_NEAR(eng.gui().sorted().back().tint.a, f.alpha, 1e-6);
    pass(2.0f);
    EXPECT_EQ(f.alpha, 0.0f);
    EXPECT_FLOAT_EQ(f.BeginFade(1), 0.5f);
    pass(3.0f);
    EXPECT_EQ(f.alpha, 1.0f);
    f.onSceneLoaded();
    EXPECT_EQ(f.fadeDir, -1);
}

TEST_F(ShellTest, ScreenFitShrinksTallScreensAndDampsLargeDifferences) {
    struct Case {
        int w, h;
        float subtracted;
    };
    // The amount follows height / width - 1.6. A ratio of 1.65 subtracts the whole 0.05, while
    // larger differences count for 0.8 of their size: 2.0 gives 0.4 * 0.8 = 0.32, and 1.4 gives
    // -0.2 * 0.8 = -0.16, which enlarges the cube.
    for (Case c : {Case{1000, 1600, 0.0f}, Case{1000, 1650, 0.05f}, Case{1000, 2000, 0.32f}, Case{1000, 1400, -0.16f}}) {
        SCOPED_TRACE(c.h);
        // Captures c by value, as the handler stays set on the device after this pass of the loop
        // has ended.
        eng.device().screenSizeHandler = [c](int& w, int& h) { w = c.w, h = c.h; };
        SceneObject& cube = eng.create("cube");
        cube.localScale = {1, 2, 1};
        eng.create("fit").add<Screenresuluton>().cube = cube.ref();
        step(1.0f / 60);
        EXPECT_NEAR(cube.localScale.x, 1 - c.subtracted, 1e-4);
        EXPECT_NEAR(cube.localScale.y, 2 - c.subtracted, 1e-4);
        EXPECT_EQ(cube.localScale.z, 1);
    }
}

TEST_F(ShellTest, BackgroundPicksOnlyAmongTheFirstFour) {
    bool seen[5] = {};
    for (uint64_t seed = 1; seed <= 64; ++seed) {
        Random::seed(seed);
        SceneObject& bg = eng.create("bg");
        bg.add<SpriteDisplay>("none", Vec2{1, 1});
        auto& b = bg.add<Backgrounds>();
        b.backgroundSprites = {"bg_1", "bg_2", "bg_3", "bg_4", "bg_fade"};
        step(1.0f / 60);
        // Asserted before the index is used, so a wrong pick ends the test. The fifth sprite is in
        // the list but must not be chosen.
        ASSERT_LT(b.chosen(), 4);
        EXPECT_EQ(bg.get<SpriteDisplay>()->image, b.backgroundSprites[b.chosen()]);
        seen[b.chosen()] = true;
        eng.destroy(&bg);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(ShellTest, DecorationTurnsOneDegreeASecondOfGameTime) {
    SceneObject& d = eng.create("deco");
    d.add<rotation>();
    step(2.0f);
    EXPECT_NEAR(d.localRotation, 2.0f, 1e-3);
    const float before = d.localRotation;
    // Frames go on at a time scale of 0 but game time stands still, so the angle must stay exactly
    // the same.
    Time::setTimeScale(0);
    step(1.0f);
    EXPECT_EQ(d.localRotation, before);
    Time::setTimeScale(1);
}
