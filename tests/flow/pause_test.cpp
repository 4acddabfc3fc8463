#include <functional>
#include <string>
#include <vector>

#include "../support/GameFixture.h"
#include "platform/render/MainCamera.h"
#include "platform/device/Input.h"
#include "flow/touchSceen.h"
#include "scenes/SceneBasics.h"

namespace {

struct Pause : GameFixture {
    touchSceen* touch = nullptr;
    void start(bool adsFill = true) {
        if (!adsFill) {
            Settings::current().adFillRate = 0;
            Settings::current().videoAdFillRate = 0;
        }
        startLevel(2, 60, 100000);
        stepSeconds(1);
        touch = eng.findBehaviour<touchSceen>();
        ASSERT_NE(touch, nullptr);
    }
    // A press on the pause object on the board, through the pointer.
    void pressPauseObject() {
        engine::SceneObject* p = eng.find("pause");
        ASSERT_NE(p, nullptr);
        const engine::Vec2 at = engine::MainCamera::current(eng)->worldToScreen({p->position().x, p->position().y});
        eng.input().scriptDown(at);
        step();
        eng.input().scriptUp();
    }
    void back() {
        eng.input().scriptBack();
        step();
    }
    bool panelShown() { return shown("PauseUI"); }
    bool buttonsShown() { return shown("PauseButtons"); }
    bool advertUp() { return ads().onScreen() || !video().onScreen().empty(); }
};

struct PauseCase {
    const char* name;
    bool sound;
    bool adsFill;
    float openFor;     // seconds until isPause and the advert
    float buttonsAfter;  // seconds after that until the buttons
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

struct PauseTimings : Pause, ::testing::WithParamInterface<PauseCase> {};

}  // namespace

TEST_P(PauseTimings, PanelAtOnceThenAdvertAndButtons) {
    const PauseCase& c = GetParam();
    TraverseScreenScript::isMusic = c.sound;
    start(c.adsFill);
    const size_t clicks = played("click");
    const float left = GlobalValues::Countdown;
    pressPauseObject();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(played("click") - clicks, c.sound ? 1u : 0u);
    stepSeconds(c.openFor - 0.05f);
    EXPECT_FALSE(GlobalValues::isPause);
    EXPECT_LT(GlobalValues::Countdown, left - c.openFor + 0.1f);  // the clock ran while the panel opened
    EXPECT_FALSE(advertUp());
    stepSeconds(0.1f);
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_EQ(advertUp(), c.adsFill);
    if (c.adsFill) {
        // The game stands still under the advert, the buttons' wait too, until the player closes it.
        stepSeconds(2);
        EXPECT_FALSE(buttonsShown());
        while (advertUp()) {
            if (!video().onScreen().empty()) video().closeOnScreen();
            else ads().closeOnScreen();
            step();
        }
    }
    if (c.buttonsAfter > 0) {
        stepSeconds(c.buttonsAfter - 0.1f);
        EXPECT_FALSE(buttonsShown());
    }
    stepSeconds(0.15f);
    EXPECT_TRUE(buttonsShown());
    const float paused = GlobalValues::Countdown;
    stepSeconds(2);
    EXPECT_FLOAT_EQ(GlobalValues::Countdown, paused);
    EXPECT_EQ(played("click") - clicks, c.sound ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseTimings,
                         ::testing::Values(
                             PauseCase{.name = "SoundOnAdvertReady", .sound = true, .adsFill = true, .openFor = 0.8f, .buttonsAfter = 1.0f},
                             PauseCase{.name = "SoundOnNoAdvert", .sound = true, .adsFill = false, .openFor = 0.8f, .buttonsAfter = 0.0f},
                             PauseCase{.name = "SoundOffAdvertReady", .sound = false, .adsFill = true, .openFor = 0.5f, .buttonsAfter = 1.0f},
                             PauseCase{.name = "SoundOffNoAdvert", .sound = false, .adsFill = false, .openFor = 0.5f, .buttonsAfter = 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pause, BackKeyDuringTheFirstAndALaterPause) {
    start(false);
    back();
    EXPECT_TRUE(panelShown());
    stepSeconds(1);
    ASSERT_TRUE(GlobalValues::isPause);
    EXPECT_FALSE(touch->enabled());  // the panel's first start switched the controller off
    back();
    stepSeconds(1);
    EXPECT_TRUE(panelShown());  // nobody heard it
    // Resume through the panel: it hides itself and leaves its buttons as they were.
    click("ResumeButton");
    stepSeconds(0.35f);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(GlobalValues::isPause);
    EXPECT_TRUE(touch->enabled());
    EXPECT_TRUE(findAny("PauseButtons")->activeSelf());
    // A later pause keeps the controller on, so the back key resumes, hiding the buttons first.
    back();
    stepSeconds(1);
    ASSERT_TRUE(GlobalValues::isPause);
    EXPECT_TRUE(touch->enabled());
    back();
    EXPECT_FALSE(findAny("PauseButtons")->activeSelf());
    EXPECT_TRUE(panelShown());
    stepSeconds(0.35f);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(GlobalValues::isPause);
}

// The marks of power tiles pulse on game time, which a pause does not stop: under the panel they hold
// their pose, ask for no frames, and pulse on from there once the game resumes.
TEST_F(Pause, PowerMarksHoldStillAndAskForNoFrames) {
    record(2).Power1 = 2;
    record(2).Power3 = 1;
    start(false);
    std::vector<engine::SceneObject*> marks;
    for (engine::SceneObject* o : eng.liveObjects())
        if (!o->isTemplate() && o->name() == "mark" && o->activeInHierarchy()) marks.push_back(o);
    ASSERT_EQ(marks.size(), 3u);
    auto scales = [&] {
        std::vector<float> s;
        for (engine::SceneObject* m : marks) s.push_back(m->localScale.x);
        return s;
    };
    back();
    stepSeconds(1.5f);
    ASSERT_TRUE(GlobalValues::isPause);
    const std::vector<float> held = scales();
    EXPECT_GT(eng.nextChange(), 0.1) << "a still paused screen asks for no frames";
    stepSeconds(1.3f);
    EXPECT_EQ(scales(), held);
    click("ResumeButton");
    stepSeconds(0.3f);
    ASSERT_FALSE(GlobalValues::isPause);
    stepSeconds(0.2f);
    EXPECT_NE(scales(), held) << "the pulse goes on after the pause";
    EXPECT_EQ(eng.nextChange(), 0) << "and asks for its frames again";
}

TEST_F(Pause, OnePauseAtATime) {
    start(true);
    pressPauseObject();
    back();  // while the panel opens
    touch->pauseButton();
    stepSeconds(1.5f);
    EXPECT_TRUE(GlobalValues::isPause);
    ASSERT_EQ(video().onScreen(), engine::VideoAdNetwork::kDefaultPlacement);
    video().closeOnScreen();  // skipped: the interstitial follows it
    step(2);
    ASSERT_NE(ads().onScreen(), nullptr);
    ads().closeOnScreen();
    stepSeconds(1.1f);
    EXPECT_FALSE(advertUp());  // and nothing more: one pause asked for one advert
    EXPECT_EQ(logs.count("HandleInterstitialOpened event received"), 1u);
    EXPECT_TRUE(buttonsShown());
}

TEST_F(Pause, BackKeyUnderAResultPanelDoesNothing) {
    Settings::current().videoAdFillRate = 0;
    startLevel(2, 2, 100000);
    stepSeconds(2.2f);
    ASSERT_TRUE(GlobalValues::isGameoverUI);
    GlobalValues::isPause = false;  // even without the loss's own pause
    back();
    stepSeconds(1);
    EXPECT_FALSE(panelShown());
}

TEST_F(Pause, NoticeEndingUnderThePanelKeepsThePause) {
    start(false);
    GlobalValues::Score = GlobalValues::TargetScore;  // the target notice starts its 2 s routine
    step();
    touch->pauseButton();
    stepSeconds(0.9f);
    ASSERT_TRUE(GlobalValues::isPause);
    stepSeconds(1.5f);  // the notice has ended meanwhile
    EXPECT_FALSE(flow().blurImage->activeSelf());
    EXPECT_TRUE(GlobalValues::isPause);
    const float left = GlobalValues::Countdown;
    stepSeconds(1);
    EXPECT_FLOAT_EQ(GlobalValues::Countdown, left);
}

TEST_F(Pause, SoundSwitchesMuteTheMusicAndStoreTheChoice) {
    buildMusicPlayer(eng);
    start(false);
    engine::SceneObject* music = eng.find("SoundEff");
    ASSERT_NE(music, nullptr);
    touch->pauseButton();
    stepSeconds(2);
    EXPECT_TRUE(shown("SoundOnButton"));
    EXPECT_FALSE(shown("SoundOffButton"));
    click("SoundOnButton");
    EXPECT_FALSE(TraverseScreenScript::isMusic);
    EXPECT_TRUE(music->get<engine::AudioSource>()->mute());
    EXPECT_EQ(prefs.getInt(PlayerInfo::SOUND_KEY, -1), 0);
    EXPECT_TRUE(shown("SoundOffButton"));
    click("SoundOffButton");
    EXPECT_TRUE(TraverseScreenScript::isMusic);
    EXPECT_FALSE(music->get<engine::AudioSource>()->mute());
    EXPECT_EQ(prefs.getInt(PlayerInfo::SOUND_KEY, -1), 1);
}

TEST_F(Pause, PanelButtonsLoadTheirScenes) {
    start(false);
    touch->pauseButton();
    stepSeconds(1);
    click("MoreGamesButton");  // the more-games address is empty by default: nothing opens
    EXPECT_TRUE(eng.device().openedUrls.empty());
    click("RestartButton");
    stepSeconds(0.35f);
    EXPECT_EQ(eng.activeSceneName(), "Play");
    EXPECT_FALSE(GlobalValues::isPause);
    stepSeconds(1);
    touch = eng.findBehaviour<touchSceen>();
    touch->pauseButton();
    stepSeconds(1);
    click("MainMenuButton");
    stepSeconds(0.35f);
    EXPECT_EQ(eng.activeSceneName(), "welcome");
}

TEST_F(Pause, BackKeyClosesTheAdvertAndNothingBeneathIt) {
    start(true);
    touch->pauseButton();
    stepSeconds(1);
    ASSERT_EQ(video().onScreen(), engine::VideoAdNetwork::kDefaultPlacement);
    back();  // the video closes early: skipped, and the interstitial follows it
    EXPECT_TRUE(video().onScreen().empty());
    step(2);
    ASSERT_NE(ads().onScreen(), nullptr);
    back();
    step();
    EXPECT_FALSE(advertUp());
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(GlobalValues::isPause);
    stepSeconds(1.1f);
    EXPECT_TRUE(buttonsShown());
}

namespace {

struct BackCase {
    const char* name;
    std::function<void(Pause&)> open;
    const char* afterOne;  // what is up after one back key, and whether the clock runs
    const char* afterTwo;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

struct BackKeyLayers : Pause, ::testing::WithParamInterface<BackCase> {
    // What the player sees once things have settled, and whether the level's clock runs then.
    std::string scene() {
        stepSeconds(1);
        std::string s;
        for (const char* layer : {"TutorialPanel", "RulesPanel", "VideoOffer", "PauseUI", "GameOverUI"})
            if (shown(layer)) s += std::string(layer) + " ";
        if (advertUp()) s += "advert ";
        const float before = GlobalValues::Countdown;
        stepSeconds(0.5f);
        s += GlobalValues::Countdown < before ? "running" : "still";
        return s;
    }
};

void firstLevelEver(Pause& t) {
    t.prefs.setInt(PlayerInfo::TUTORIAL_KEY, 1);
    t.start(false);
    ASSERT_TRUE(t.shown("TutorialPanel"));
}

}  // namespace

// The back key closes the layer on top the way its own button does, and nothing beneath it.
TEST_P(BackKeyLayers, ClosesTheTopLayerOnly) {
    const BackCase& c = GetParam();
    c.open(*this);
    back();
    EXPECT_EQ(scene(), c.afterOne);
    back();
    EXPECT_EQ(scene(), c.afterTwo);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, BackKeyLayers,
    ::testing::Values(
        BackCase{"Tutorial", firstLevelEver, "running", "PauseUI still"},
        BackCase{"RulesOverTheTutorial",
                 [](Pause& t) {
                     firstLevelEver(t);
                     t.click("RulesButton");
                     t.step();
                     ASSERT_TRUE(t.shown("RulesPanel"));
                 },
                 "TutorialPanel still", "running"},
        BackCase{"VideoOffer",
                 [](Pause& t) {
                     Settings::current().adFillRate = 0;  // the second key closes the loss's video, no more
                     t.startLevel(1, 2, 100000);
                     for (int i = 0; i < 5 * 60 && !t.flow().isAdTimerStarted; ++i) t.step();
                     ASSERT_TRUE(t.shown("VideoOffer"));
                     t.touch = t.eng.findBehaviour<touchSceen>();
                 },
                 "GameOverUI still", "GameOverUI still"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
struct PauseAtTheBell : Pause, ::testing::WithParamInterface<bool> {};
}  // namespace

// The clock runs out while the pause panel opens: the video offer or the result takes over, and the
// pause panel goes rather than stay over it with an advert of its own.
TEST_P(PauseAtTheBell, TheLevelsEndTakesOver) {
    const bool videoReady = GetParam();
    if (!videoReady) Settings::current().videoAdFillRate = 0;
    start(true);
    GlobalValues::Countdown = 0.2f;
    touch->pauseButton();
    stepSeconds(1.2f);
    EXPECT_EQ(shown("VideoOffer"), videoReady);
    EXPECT_EQ(shown("GameOverUI"), !videoReady);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(advertUp());
    EXPECT_TRUE(GlobalValues::isPause);
    if (videoReady) {
        EXPECT_TRUE(flow().isAdTimerStarted);
        EXPECT_LT(flow().adTimer, 9.5f) << "the offer's clock runs";
    } else {
        stepSeconds(1);
        EXPECT_TRUE(advertUp()) << "the result's own advert, after its wait";
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PauseAtTheBell, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "VideoOffer" : "Result"); });
