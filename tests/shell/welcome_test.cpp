#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "levels/PlayerInfo.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/storage/Files.h"
#include "platform/device/Input.h"
#include "platform/device/WallClock.h"
#include "platform/core/ProcessState.h"
#include "platform/storage/Prefs.h"
#include "platform/core/scene.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/ui.h"
#include "scenes/LoadingScene.h"
#include "scenes/WelcomeScene.h"
#include "services/AdScreen.h"
#include "services/GameManager.h"
#include "session/Settings.h"
#include "shell/SoundVolumes.h"
#include "session/TraverseScreenScript.h"
#include "shell/WelcomeUI.h"

using namespace engine;

namespace {

struct WelcomeTest : ::testing::Test {
    std::unique_ptr<Engine> eng;
    // One folder per process: ctest runs the cases side by side.
    std::string folder =
        (std::filesystem::temp_directory_path() / ("plumtangle-welcome-test-" + std::to_string(::getpid()))).string();

    void SetUp() override {
        std::filesystem::remove_all(folder);
        Files::createFolder(folder);
        Files::setDataFolder(folder);
        fresh();
    }
    void TearDown() override {
        eng.reset();
        engine::ProcessState::reset();  // what a new start of the program begins with
        std::filesystem::remove_all(folder);
    }
    // A new start of the program in a new engine: the stored preferences and the settings carry over.
    void fresh() {
        auto stored = eng ? std::make_unique<MemoryPrefs>(dynamic_cast<MemoryPrefs&>(eng->prefs()))
                          : std::make_unique<MemoryPrefs>();
        const Settings settings = eng ? eng->state<Settings>() : Settings{};
        eng.reset();
        engine::ProcessState::reset();  // what a new start of the program begins with
        eng = std::make_unique<Engine>();
        eng->setPrefs(std::move(stored));
        eng->state<Settings>() = settings;
        AudioDevice& a = eng->setAudio(std::make_unique<AudioDevice>());
        a.setRecording(true);
        a.setClock([e = eng.get()] { return e->clock().time; });
        eng->registerScene(1, {"loading"}, buildLoadingScene);
        eng->registerScene(2, {"welcome"}, buildWelcomeScene);
        eng->registerScene(3, {"elsewhere"}, [](Engine& e) { e.create("Elsewhere"); });
    }
    void step(float seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) {
            eng->input().beginFrame();
            eng->frame(1.0f / 60);
        }
    }
    void back() {
        eng->input().beginFrame();
        eng->input().scriptBack();
        eng->frame(1.0f / 60);
    }
    bool shown(const char* name) const {
        for (SceneObject* o : eng->liveObjects())
            if (o->name() == name && !o->isTemplate()) return o->activeInHierarchy();
        return false;
    }
    SceneObject* object(const char* name) const {
        for (SceneObject* o : eng->liveObjects())
            if (o->name() == name && !o->isTemplate()) return o;
        return nullptr;
    }
    // A key tapped as a person would: down in one frame, up in the next, then time for it to act.
    void key(SDL_Keycode k, float after = 0.1f) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = k;
            eng->input().beginFrame();
            eng->input().feedSdlEvent(e, WindowMetrics{540, 960, 540, 960});
            eng->frame(1.0f / 60);
        }
        step(after);
    }
    std::string percent() const { return object("Percentage")->get<UiText>()->text; }
    Prefs& prefs() const { return eng->prefs(); }
    AudioDevice& audio() const { return *eng->audio(); }
    size_t plays(const std::string& clip) const {
        size_t n = 0;
        for (const PlayedSound& p : audio().played()) n += p.name == clip;
        return n;
    }
};

}  // namespace

TEST(WelcomePercent, AtLeastTwoDigitsRounded) {
    // 0.004 is 0.4 percent and rounds to 0, which is padded to "00%"; a third is 33.3 and gives
    // "33%".
    EXPECT_EQ(WelcomeUI::percentText(0.004f), "00%");
    EXPECT_EQ(WelcomeUI::percentText(0.03f), "03%");
    EXPECT_EQ(WelcomeUI::percentText(1.0f / 3), "33%");
    EXPECT_EQ(WelcomeUI::percentText(1.0f), "100%");
}

TEST_F(WelcomeTest, LoadingBarFillsThenTheMenuShows) {
    eng->loadSceneNow("welcome");
    // The single digit is the text the scene is built with; percentText would give "00%". The
    // first frames replace it.
    EXPECT_EQ(percent(), "0%");
    step(0.1f);
    EXPECT_EQ(percent(), "03%");
    EXPECT_TRUE(shown("LoadingScreen"));
    EXPECT_FALSE(shown("MainMenu"));
    step(3.3f);
    EXPECT_EQ(percent(), "100%");
    EXPECT_FALSE(shown("LoadingScreen"));
    EXPECT_TRUE(shown("MainMenu"));
}

// A run shows one loading screen: the menu's own bar only when the run starts at the menu, and
// neither after the loading scene nor on a return to the menu.
TEST_F(WelcomeTest, OneLoadingScreenARun) {
    struct Case {
        const char* name;
        void (*before)(WelcomeTest&);
    } cases[] = {
        {"after the loading scene",
         [](WelcomeTest& t) {
             t.eng->loadSceneNow(1);
             for (int i = 0; i < 6 * 60 && !t.object("MainMenu"); ++i) t.step(1.0f / 60);
         }},
        {"back from a level",
         [](WelcomeTest& t) {
             t.eng->loadSceneNow("welcome");
             t.step(3.5f);
             t.eng->loadSceneNow("elsewhere");
             t.step(0.5f);
             t.eng->loadSceneNow("welcome");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.before(*this);
        ASSERT_NE(object("MainMenu"), nullptr);
        step(1.0f / 60);  // the menu's first frame
        EXPECT_TRUE(shown("MainMenu"));
        EXPECT_FALSE(shown("LoadingScreen"));
        EXPECT_EQ(percent(), "100%");
    }
}

TEST_F(WelcomeTest, BackOpensAndClosesTheQuitWindowButtonsAfterTheAdvertWait) {
    for (bool adReady : {true, false}) {
        SCOPED_TRACE(adReady);
        Settings::current().adFillRate = adReady ? 1.0f : 0.0f;
        Settings::current().videoAdFillRate = adReady ? 1.0f : 0.0f;
        fresh();
        eng->loadSceneNow("welcome");
        step(3.5f);
        ASSERT_TRUE(shown("MainMenu"));
        ASSERT_EQ(GameManager::of(*eng)->isInterstitialAdvertReady() || GameManager::of(*eng)->isVideoAdvertReady(),
                  adReady);
        back();
        EXPECT_TRUE(shown("QuitWindow"));
        EXPECT_FALSE(shown("MainMenu"));
        step(0.5f);
        EXPECT_EQ(shown("QuitButtons"), !adReady);
        if (adReady) {
            // The advert covers the window and the game stands still under it; the back key closes
            // the advert (and the one that follows a skipped video), not the window.
            step(2);
            EXPECT_FALSE(shown("QuitButtons"));
            for (int i = 0; i < 6 && shown(AdScreen::kScreenName); ++i) back();
            EXPECT_FALSE(shown(AdScreen::kScreenName));
            EXPECT_TRUE(shown("QuitWindow"));
            step(0.9f);
            EXPECT_FALSE(shown("QuitButtons"));
        }
        step(0.2f);
        EXPECT_TRUE(shown("QuitButtons"));
        back();
        EXPECT_FALSE(shown("QuitWindow"));
        EXPECT_TRUE(shown("MainMenu"));
        EXPECT_FALSE(object("QuitButtons")->activeSelf());
    }
}

// The ads manager and the music player survive the scene change, so the second visit must not add
// another of either, yet it starts the menu music again.
TEST_F(WelcomeTest, EveryVisitRestartsTheMenuMusicButMakesOneAdsManager) {
    eng->loadSceneNow("welcome");
    step(0.2f);
    eng->loadScene("elsewhere");
    step(0.2f);
    eng->loadScene("welcome");
    step(0.2f);
    size_t managers = 0;
    for (SceneObject* o : eng->liveObjects()) managers += o->name() == "GameManager" && !o->isTemplate();
    EXPECT_EQ(managers, 1u);
    EXPECT_EQ(plays("music_menu"), 2u);
    EXPECT_EQ(eng->findAll<TraverseScreenScript>().size(), 1u);
}

TEST_F(WelcomeTest, SoundSwitchedOffAndQuitStartsTheNextRunSilent) {
    Settings::current().adFillRate = 0;  // no advert over the quit window
    Settings::current().videoAdFillRate = 0;
    fresh();
    eng->loadSceneNow("welcome");
    step(3.5f);
    // The button named for the current state is the one pressed: clicking "on" switches the sound
    // off.
    object("SoundOnButton")->get<UiButton>()->click();
    EXPECT_FALSE(TraverseScreenScript::isMusic);
    EXPECT_TRUE(object("SoundEff")->get<AudioSource>()->mute());
    EXPECT_TRUE(object("SoundEff")->get<AudioSource>()->isPlaying());  // muted, not stopped
    // This key is written at the click, the other one checked below by the time the game quits.
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs().getInt(PlayerInfo::SOUND_KEY, -1), 0);
    object("SoundOffButton")->get<UiButton>()->click();
    EXPECT_TRUE(TraverseScreenScript::isMusic);
    EXPECT_EQ(prefs().getInt(PlayerInfo::SOUND_KEY, -1), 1);
    // Ends with the sound off, the opposite of the default, so the next run can be silent only
    // because it read the stored value.
    object("SoundOnButton")->get<UiButton>()->click();

    back();
    // Gives the quit buttons time to appear before Yes is clicked.
    step(1.2f);
    object("YesButton")->get<UiButton>()->click();
    step(0.1f);
    EXPECT_TRUE(Device::quitRequested());
    EXPECT_EQ(prefs().getInt(PlayerInfo::SOUND_ON_KEY, -1), 0);

    fresh();
    eng->loadSceneNow("welcome");
    step(0.1f);
    // fresh() set this flag back to true, so false here was read from the preferences.
    EXPECT_FALSE(TraverseScreenScript::isMusic);
    EXPECT_TRUE(object("SoundEff")->get<AudioSource>()->mute());
    EXPECT_FALSE(object("SoundOnButton")->activeSelf());
    EXPECT_TRUE(object("SoundOffButton")->activeSelf());
}

// The back key answers the top-most layer only: each screen over the menu closes as its own way out
// would, and only with nothing open does the quit window come.
TEST_F(WelcomeTest, BackClosesTheTopMostScreenOnly) {
    Settings::current().adFillRate = 0;
    Settings::current().videoAdFillRate = 0;
    fresh();
    eng->loadSceneNow("welcome");
    step(3.5f);
    struct {
        const char* button;
        const char* screen;
    } cases[] = {{"LevelsButton", "LevelSelection"},
                 {"GiftButton", "SpinWheelScreen"},
                 {"HelpButton", "TutorialPanel"},
                 {"AdsSettingsButton", "AdsSettings"},
                 {"StatsButton", "StatisticsScreen"},
                 {"VolumeButton", "SoundSettings"}};
    // All the screens are opened in turn on the same menu, so each must leave it fit for the next.
    for (auto c : cases) {
        SCOPED_TRACE(c.screen);
        object(c.button)->get<UiButton>()->click();
        step(0.1f);
        ASSERT_TRUE(shown(c.screen));
        back();
        step(0.1f);
        EXPECT_FALSE(shown(c.screen));
        EXPECT_FALSE(shown("QuitWindow"));
        EXPECT_TRUE(shown("MainMenu"));
    }
    // A spinning wheel has no way out yet: the key does nothing.
    object("GiftButton")->get<UiButton>()->click();
    step(0.1f);
    object("SpinButton")->get<UiButton>()->click();
    step(0.2f);
    back();
    step(0.1f);
    EXPECT_TRUE(shown("SpinWheelScreen"));
    EXPECT_FALSE(shown("QuitWindow"));
    // The close button appears once the wheel has stopped. The limit is thirty seconds of game
    // time.
    for (int i = 0; i < 60 * 30 && !shown("CloseButton"); ++i) step(1.0f / 60);
    back();
    step(0.1f);
    EXPECT_FALSE(shown("SpinWheelScreen"));
    // Nothing open: the quit window; inside it the key answers No.
    back();
    EXPECT_TRUE(shown("QuitWindow"));
    back();
    EXPECT_FALSE(shown("QuitWindow"));
    EXPECT_TRUE(shown("MainMenu"));
}

// One spin per wait, across a restart too: the spin button and both badges show only while the wheel
// is ready, from the first frame they are seen.
TEST_F(WelcomeTest, SpinButtonAndBadgesOnlyWhileASpinIsReady) {
    double clockSeconds = 0;  // each start's wall clock: the same fixed moment plus this
    Settings::current().adFillRate = 0;
    Settings::current().videoAdFillRate = 0;
    auto toMenu = [&] {
        fresh();
        WallClock::followGameTime([&] { return clockSeconds; });
        eng->loadSceneNow("welcome");
        step(1.0f / 60);
        for (int i = 0; i < 600 && shown("LoadingScreen"); ++i) step(1.0f / 60);
        ASSERT_TRUE(shown("MainMenu"));
    };
    toMenu();
    EXPECT_TRUE(shown("Badge"));  // never spun
    object("GiftButton")->get<UiButton>()->click();
    step(1.0f / 60);
    ASSERT_TRUE(shown("SpinButton"));
    object("SpinButton")->get<UiButton>()->click();
    for (int i = 0; i < 60 * 60 && !shown("PrizeMessage"); ++i) step(1.0f / 60);
    ASSERT_TRUE(shown("PrizeMessage"));
    EXPECT_FALSE(shown("SpinButton"));
    EXPECT_FALSE(shown("Badge"));

    clockSeconds += 20 * 60;  // twenty minutes on, the game starts again
    toMenu();
    EXPECT_FALSE(shown("Badge"));
    object("GiftButton")->get<UiButton>()->click();
    step(1.0f / 60);
    EXPECT_FALSE(shown("SpinButton"));
    EXPECT_EQ(object("StatusText")->get<UiText>()->text.rfind("Next Spin Available In\n5h 40m", 0), 0u);
    step(1.0f);
    EXPECT_FALSE(shown("SpinButton"));
    object("CloseButton")->get<UiButton>()->click();
    step(0.1f);

    clockSeconds += 6 * 3600;  // the wait is over while the menu is up
    step(1.0f / 60);
    EXPECT_TRUE(shown("Badge"));
    object("GiftButton")->get<UiButton>()->click();
    step(1.0f / 60);
    EXPECT_TRUE(shown("SpinButton"));
    EXPECT_EQ(object("StatusText")->get<UiText>()->text, "Ready!");
}

// The sound settings panel: dragging a slider moves its bus at once and keeps the position for the next run;
// the effects slider lets the player hear the new level.
TEST_F(WelcomeTest, SoundSettingsSlidersSetTheBusVolumesAndKeepThem) {
    eng->loadSceneNow("welcome");
    step(3.5f);
    object("VolumeButton")->get<UiButton>()->click();
    step(0.1f);
    ASSERT_TRUE(shown("SoundSettings"));
    EXPECT_FLOAT_EQ(object("MusicSlider")->get<UiSlider>()->value(), 1.0f) << "full volume before any setting";

    auto drag = [&](const char* slider, float from, float to) {
        const RectF box = object(slider)->get<UiRect>()->screenRect();
        const float y = box.y + box.h / 2;
        eng->input().beginFrame();
        eng->input().scriptDown({box.x + from * box.w, y});
        eng->frame(1.0f / 60);
        eng->input().beginFrame();
        eng->input().scriptMove({box.x + to * box.w, y});
        eng->frame(1.0f / 60);
        eng->input().beginFrame();
        eng->input().scriptUp();
        eng->frame(1.0f / 60);
    };
    drag("MusicSlider", 0.9f, 0.5f);
    EXPECT_NEAR(prefs().getFloat(PlayerInfo::MUSIC_VOLUME_KEY, -1), 0.5f, 0.02f);
    EXPECT_NEAR(audio().busVolume(AudioBus::Music), 0.25f, 0.02f) << "the slider's middle is a quarter of the gain";
    EXPECT_FLOAT_EQ(audio().busVolume(AudioBus::Effects), 1.0f) << "the other bus stays";
    EXPECT_FALSE(prefs().hasKey(PlayerInfo::EFFECTS_VOLUME_KEY));

    const size_t stars = plays("star");
    drag("EffectsSlider", 0.5f, -0.2f);  // past the end: the slider stops at 0
    EXPECT_FLOAT_EQ(prefs().getFloat(PlayerInfo::EFFECTS_VOLUME_KEY, -1), 0.0f);
    EXPECT_FLOAT_EQ(audio().busVolume(AudioBus::Effects), 0.0f);
    EXPECT_EQ(plays("star"), stars + 1) << "the effects slider plays its sound on release";

    // A click sets the value whose knob is drawn there, so the ends of the knob's travel are 0 and 1, and
    // the knob takes presses where it stands past the track's ends.
    auto clickAt = [&](float x, const char* slider) {
        const RectF box = object(slider)->get<UiRect>()->screenRect();
        eng->input().beginFrame();
        eng->input().scriptDown({x, box.y + box.h / 2});
        eng->frame(1.0f / 60);
        eng->input().beginFrame();
        eng->input().scriptUp();
        eng->frame(1.0f / 60);
        return object(slider)->get<UiSlider>()->value();
    };
    const RectF track = object("EffectsSlider")->get<UiRect>()->screenRect();
    drag("EffectsSlider", 0.5f, 1.5f);
    ASSERT_FLOAT_EQ(object("EffectsSlider")->get<UiSlider>()->value(), 1.0f);
    const RectF knobAtFull = object("EffectsSlider")->findChild("Knob")->get<UiRect>()->screenRect();
    ASSERT_GT(knobAtFull.x + knobAtFull.w, track.x + track.w + 4) << "the knob stands past the track";
    drag("EffectsSlider", 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(clickAt(knobAtFull.x + knobAtFull.w / 2, "EffectsSlider"), 1.0f) << "the knob's centre at full";
    // A drag that begins on the knob where it stands past the track's end moves it.
    eng->input().beginFrame();
    eng->input().scriptDown({track.x + track.w + 3, track.y + track.h / 2});
    eng->frame(1.0f / 60);
    drag("EffectsSlider", 0.5f, 0.5f);
    EXPECT_NEAR(object("EffectsSlider")->get<UiSlider>()->value(), 0.5f, 0.02f) << "a press on the knob past the end";
    EXPECT_FLOAT_EQ(clickAt(track.x + 2, "EffectsSlider"), 0.0f) << "the track's left end";
    const RectF knobAtNone = object("EffectsSlider")->findChild("Knob")->get<UiRect>()->screenRect();
    drag("EffectsSlider", 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(clickAt(knobAtNone.x + knobAtNone.w / 2, "EffectsSlider"), 0.0f) << "the knob's centre at none";
    EXPECT_FLOAT_EQ(clickAt(track.x + track.w + knobAtFull.w, "EffectsSlider"), 0.0f) << "beyond the knob: nothing";

    // The next run starts at the kept positions; one out of range reads as the default.
    audio().setBusVolume(AudioBus::Music, 1);
    prefs().setFloat(PlayerInfo::EFFECTS_VOLUME_KEY, 7.0f);
    SoundVolumes::apply();
    EXPECT_NEAR(audio().busVolume(AudioBus::Music), 0.25f, 0.02f);
    EXPECT_FLOAT_EQ(audio().busVolume(AudioBus::Effects), 1.0f);
    fresh();
    eng->loadSceneNow("welcome");
    step(3.5f);
    object("VolumeButton")->get<UiButton>()->click();
    step(0.1f);
    EXPECT_NEAR(object("MusicSlider")->get<UiSlider>()->value(), 0.5f, 0.02f);
}

// Keys move a focus over the buttons of the top layer only and press them through the pointer; a
// focused level button in the scrolled list comes into view; the mouse hides the focus again.
TEST_F(WelcomeTest, KeysMoveAFocusOverTheTopLayerAndPressIt) {
    Settings::current().adFillRate = 0;
    Settings::current().videoAdFillRate = 0;
    fresh();
    UiFocus& focus = UiFocus::of(*eng);
    eng->loadSceneNow("welcome");
    step(3.5f);
    EXPECT_EQ(focus.ring().w, 0) << "no focus before a key is used";
    key(SDLK_DOWN);
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_GT(focus.ring().w, 0);
    auto centre = [](SceneObject& o) {
        const RectF r = o.get<UiRect>()->screenRect();
        return Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    // Walk to the level list's button the way it lies on screen.
    SceneObject* target = object("LevelsButton");
    for (int i = 0; i < 12 && focus.focused() != target->get<UiButton>(); ++i) {
        const Vec2 d = centre(*target) - centre(focus.focused()->object());
        const int dx = d.x > 10 ? 1 : d.x < -10 ? -1 : 0, dy = d.y > 10 ? 1 : d.y < -10 ? -1 : 0;
        const SDL_Keycode k = dy < 0 ? (dx < 0 ? SDLK_q : dx > 0 ? SDLK_e : SDLK_UP)
                              : dy > 0 ? (dx < 0 ? SDLK_z : dx > 0 ? SDLK_c : SDLK_DOWN)
                                       : (dx < 0 ? SDLK_LEFT : SDLK_RIGHT);
        key(k);
    }
    ASSERT_EQ(focus.focused(), target->get<UiButton>());
    key(SDLK_RETURN, 0.3f);
    ASSERT_TRUE(shown("LevelSelection"));
    // The menu under the list is out of reach.
    SceneObject* list = object("LevelSelection");
    const auto inList = [&](UiButton* b) {
        for (SceneObject* o = &b->object(); o; o = o->parent())
            if (o == list) return true;
        return false;
    };
    for (UiButton* b : focus.candidates()) EXPECT_TRUE(inList(b)) << b->object().name();
    ASSERT_TRUE(focus.focused() && inList(focus.focused())) << "the focus went with the list, not left under it";
    key(SDLK_DOWN);
    ASSERT_TRUE(focus.focused() && inList(focus.focused()));
    // Down through the list: it scrolls so the focused level stays in view.
    ScrollArea* scroll = nullptr;
    for (SceneObject* o : eng->liveObjects())
        if (auto* sa = o->get<ScrollArea>(); sa && o->activeInHierarchy()) scroll = sa;
    ASSERT_NE(scroll, nullptr);
    for (int i = 0; i < 12; ++i) key(SDLK_DOWN);
    EXPECT_GT(scroll->offset(), 0);
    const RectF view = scroll->object().get<UiRect>()->screenRect(), at = focus.ring();
    EXPECT_GE(at.y, view.y - 1);
    EXPECT_LE(at.y + at.h, view.y + view.h + 1);
    // The mouse takes over: no focus shows.
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 5, m.motion.y = 5;
    eng->input().beginFrame();
    eng->input().feedSdlEvent(m, WindowMetrics{540, 960, 540, 960});
    eng->frame(1.0f / 60);
    EXPECT_EQ(focus.ring().w, 0);
    back();
    step(0.1f);
    EXPECT_FALSE(shown("LevelSelection"));
}
