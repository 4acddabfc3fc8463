// Walks every screen, panel and notice of the game headless and checks what a player sees on each:
// every text inside its box and the art it sits on and readable against what is drawn behind it,
// every panel inside the play area, nothing to press or read under the advert banner. With PLUMTANGLE_SCREENS_DIR set,
// each screen is also written there as a PNG.
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../support/GameFixture.h"
#include "../support/ScreenCheck.h"
#include "flow/touchSceen.h"
#include "platform/render/Afterimages.h"
#include "platform/storage/AssetFolder.h"
#include "platform/ui/Language.h"
#include "services/AdScreen.h"
#include "services/GDPR_Settings.h"
#include "shell/PanelMotion.h"

namespace {

struct ScreenCase {
    int width, height;
    const char* language;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height << " " << c.language; }

struct Screens : GameFixture, ::testing::WithParamInterface<ScreenCase> {
    ScreenCheck screen{GetParam().width, GetParam().height};
    std::vector<std::string> findings;

    void SetUp() override {
        GameFixture::SetUp();
        const std::string why = eng.state<engine::Language>().use(GetParam().language, engine::AssetFolder::path() / "locale");
        ASSERT_EQ(why, "");
    }
    // Texts that read the same in every language: numbers and times, each language's own name.
    static bool sameEverywhere(const std::string& english) {
        for (const auto& c : engine::Language::kChoices)
            if (english == c.name) return true;
        const std::string p = engine::Language::pattern(english);
        bool letters = false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::isalpha(static_cast<unsigned char>(p[i])) && !(p[i] == 'd' && i > 0 && p[i - 1] == '%')) letters = true;
        return !letters || p == "+%ds" || p == "OK" || english.rfind("Country Code: ", 0) == 0;
    }

    // A panel on its way in is looked at once it stands, as a player reads it, and once the
    // pictures of what just left (a closed panel, the last scene) have faded.
    bool panelMoving() {
        for (PanelMotion* m : eng.findAll<PanelMotion>())
            if (m->enabled() && m->object().activeInHierarchy() && m->progress() < 1) return true;
        return engine::Afterimages::of(eng).fading();
    }
    void look(const std::string& name) {
        for (int i = 0; i < 30 && panelMoving(); ++i) step();
        const std::string label = name + " @" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) +
                                  " " + GetParam().language;
        for (auto& f : screen.check(eng, label)) findings.push_back(f);
        // Every text the player reads is in the chosen language.
        if (std::string(GetParam().language) != "en")
            for (const auto& t : screen.texts())
                if (!sameEverywhere(t.text) && !eng.state<engine::Language>().knows(t.text))
                    findings.push_back(label + ": \"" + t.text + "\" is not translated");
        if (const char* dir = std::getenv("PLUMTANGLE_SCREENS_DIR")) {
            std::string file = label;
            for (char& c : file)
                if (c == ' ' || c == '@' || c == '/') c = '_';
            screen.savePng(std::string(dir) + "/" + file + ".png");
        }
    }
    void TearDown() override {
        for (auto& f : findings) ADD_FAILURE() << f;
        GameFixture::TearDown();
    }
    // Waits up to 6 s for an advert and closes every one shown, as a player would.
    void closeAdvert() {
        for (int i = 0; i < 360 && !shown(AdScreen::kScreenName); ++i) step();
        for (int i = 0; i < 20 && shown(AdScreen::kScreenName); ++i) {
            stepSeconds(0.5f);
            // Each advert's screen names its own kind, also when one follows another at once.
            engine::SceneObject* ad = findAny(AdScreen::kScreenName);
            for (engine::SceneObject* o : eng.liveObjects())
                if (o->isTemplate() || o->pendingDestroy() || o->name() != AdScreen::kScreenName) continue;
                else ad = o;
            const auto* title = ad->findChild("Title")->get<engine::UiText>();
            const auto* countdown = ad->findChild("Countdown")->get<engine::UiText>();
            EXPECT_EQ(title->text == "Test advert", countdown->text == "Close the advert to go on")
                << title->text << " / " << countdown->text;
            click(AdScreen::kCloseName);
            step(2);
        }
    }
    // Steps until the named object is shown, or gives up after `seconds`.
    bool waitFor(const std::string& name, float seconds = 8) {
        for (int i = 0; i < int(seconds * 60) && !shown(name); ++i) step();
        return shown(name);
    }
};

}  // namespace

TEST_P(Screens, Menu) {
    prefs.setInt(GDPR_Settings::isEUCountryKey, 1);
    eng.shareSheet().clipboardHandler = [](const std::string&) { return true; };
    eng.loadSceneNow("welcome");
    stepSeconds(1);
    look("loading");
    stepSeconds(3.5f);
    look("main menu");

    click("LevelsButton");
    stepSeconds(0.5f);
    look("level list");
    click("BackButton");

    click("GiftButton");
    stepSeconds(0.5f);
    look("spin wheel ready");
    click("SpinButton");
    ASSERT_TRUE(waitFor("PrizeMessage", 20));
    stepSeconds(1);
    look("spin wheel prize");
    clickIn("SpinWheelScreen", "CloseButton");
    click("GiftButton");
    stepSeconds(0.5f);
    look("spin wheel countdown");
    clickIn("SpinWheelScreen", "CloseButton");

    click("HelpButton");
    step();
    look("tutorial page 1");
    for (int page = 2; page <= 4; ++page) {
        click("NextButton");
        step();
        look("tutorial page " + std::to_string(page));
    }
    click("RulesButton");
    step();
    look("rules");
    eng.input().scriptBack();  // closes the rules page only, as its OK button does
    step(2);
    EXPECT_FALSE(shown("RulesPanel"));
    EXPECT_TRUE(shown("TutorialPanel"));
    clickIn("TutorialPanel", "PlayButton");

    click("QuitButton");
    closeAdvert();
    stepSeconds(1.5f);
    look("quit window");
    click("NoButton");

    click("AdsSettingsButton");
    step();
    look("ads settings");
    // The line under the question names the last answer, the longest of the three texts.
    for (const char* answer : {"NoButton", "YesButton"}) {
        clickIn("AdsSettings", answer);
        step();
        click("AdsSettingsButton");
        step();
        look(std::string("ads settings after ") + answer);
    }
    clickIn("AdsSettings", "CloseButton");

    click("VolumeButton");
    stepSeconds(0.5f);
    look("sound settings");
    clickIn("SoundSettings", "CloseButton");

    click("LanguageButton");
    stepSeconds(0.5f);
    look("language");
    clickIn("LanguageSettings", "CloseButton");

    click("ShareButton");
    step(2);
    look("share notice");
}

TEST_P(Screens, LoadingAndConsent) {
    // A desktop reports its display as the 9:16 area the game is letterboxed into.
    eng.device().screenSizeHandler = [](int& w, int& h) { w = 608, h = 1080; };
    eng.loadSceneNow(1);
    stepSeconds(1.5f);
    look("loading");
    eng.device().screenSizeHandler = nullptr;

    eng.loadSceneNow(0);
    step(2);
    // Switches the panels by hand, so the consent page is on view without the loading flow having
    // to lead there.
    findAny("LoadingUI")->setActive(false);
    findAny("ConsentUI")->setActive(true);
    step();
    look("consent");
}

TEST_P(Screens, Play) {
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 30;
    startLevel(1, 6, 100000);
    stepSeconds(1);
    look("prize pending notice");
    stepSeconds(4);
    look("play");

    // Setting Countdown to 0.1 skips to the end of the time. The first time this brings the extra
    // time notice, the next times the video offer.
    GlobalValues::Countdown = 0.1f;
    stepSeconds(0.3f);
    look("extra time notice");

    GlobalValues::Countdown = 0.1f;
    ASSERT_TRUE(waitFor("VideoOffer"));
    stepSeconds(0.5f);
    look("video offer");
    click("WatchVideoButton");
    ASSERT_TRUE(waitFor(AdScreen::kScreenName));
    stepSeconds(1);
    look("video advert");
    while (video().secondsLeft() > 0) step();
    step();
    look("video watched");
    closeAdvert();
    stepSeconds(0.6f);
    look("video paid notice");
    stepSeconds(3);

    GlobalValues::Countdown = 0.1f;
    ASSERT_TRUE(waitFor("VideoOffer"));
    // Reports the failure directly, as the scripted run has no failing video to wait for.
    flow().addWatchFailed();
    step();
    look("video failed");
}

// The first extra time of a level may come from a video, with no prize or target notice before it.
TEST_P(Screens, VideoPaidFirst) {
    startLevel(1, 6, 100000);
    stepSeconds(1);
    GlobalValues::Countdown = 0.1f;
    ASSERT_TRUE(waitFor("VideoOffer"));
    click("WatchVideoButton");
    ASSERT_TRUE(waitFor(AdScreen::kScreenName));
    while (video().secondsLeft() > 0) step();
    step();
    closeAdvert();
    stepSeconds(0.6f);
    look("video paid notice, first extra time");
}

TEST_P(Screens, PauseAndResults) {
    PlayerInfo::gameOverCounter = 5;
    startLevel(1, 30, 100);
    stepSeconds(2);
    // 150 is above the 100 passed to startLevel, which brings up the target notice and later makes
    // the end of the time a win.
    GlobalValues::Score = 150;
    stepSeconds(0.3f);
    look("target notice");
    stepSeconds(3);

    eng.findBehaviour<touchSceen>()->pauseButton();
    stepSeconds(1);
    look("pause advert");
    closeAdvert();
    stepSeconds(1.5f);
    look("pause");
    click("ResumeButton");
    stepSeconds(0.5f);

    GlobalValues::Countdown = 0.1f;
    ASSERT_TRUE(waitFor("WinUI"));
    closeAdvert();
    stepSeconds(2);
    look("win with rate prompt");
    click("YesButton");
    step();
    look("rate page");
    click("LaterButton");
    step();
    look("win");
    click("ShareButton");
    step(2);
    look("win share notice");

    click("RestartButton");
    ASSERT_TRUE(waitFor("HUD", 2));
    stepSeconds(2);
    // With the score back at 0 the same end of time is a loss. The video offer may or may not come
    // first, so it is given 1 s and declined if it shows.
    GlobalValues::Score = 0;
    GlobalValues::Countdown = 0.1f;
    if (waitFor("VideoOffer", 1)) click("NoThanksButton");
    ASSERT_TRUE(waitFor("GameOverUI"));
    closeAdvert();
    stepSeconds(2);
    look("game over");
}

TEST_P(Screens, TutorialInPlay) {
    // Has to be set before the level starts. The first look follows with no step between, to catch
    // a tutorial that is laid out only a frame later.
    prefs.setInt(PlayerInfo::TUTORIAL_KEY, 1);
    startLevel(1, 60, 1000);
    look("tutorial in play, first frame");
    stepSeconds(1);
    look("tutorial in play");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Screens, ::testing::ValuesIn([] {
                             std::vector<ScreenCase> cases;
                             for (const auto& c : engine::Language::kChoices)
                                 for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) cases.push_back({w, h, c.code});
                             return cases;
                         }()),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_" +
                                    info.param.language;
                         });
