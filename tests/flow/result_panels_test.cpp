#include <string>

#include "../support/GameFixture.h"
#include "flow/GameOverUI.h"
#include "levels/PlayReport.h"
#include "flow/WinUI.h"
#include "levels/FileUtils.h"

namespace {

struct Panels : GameFixture {
    // Plays a level of `limit` seconds to its end with the given final score.
    void finishWith(int level, int score, int target = 1000, float limit = 2) {
        Settings::current().videoAdFillRate = 0;
        startLevel(level, limit, target);
        GlobalValues::Score = score;
        stepSeconds(limit + 0.05f);
        ASSERT_TRUE(flow().gameover);
    }
    // The game stands still under the end-of-level advert: the player closes it, and the buttons follow.
    void playToButtons() {
        for (int i = 0; i < 6 * 60 && !ads().onScreen(); ++i) step();
        if (ads().onScreen()) ads().closeOnScreen();
        stepSeconds(1.2f);
    }
};

}  // namespace

TEST(Stars, MarginOverTheTarget) {
    struct {
        int over, stars;
    } cases[] = {{0, 1}, {49, 1}, {50, 2}, {99, 2}, {100, 3}, {5000, 3}};
    for (auto c : cases) EXPECT_EQ(GameOver::starsFor(1500 + c.over, 1500), c.stars) << "+" << c.over;
}

TEST_F(Panels, WinLightsStarsOneByOneSavesAndUnlocks) {
    record(5).HightScore = 2000;
    record(6).Locked = true;
    finishWith(5, 1120);
    EXPECT_EQ(GlobalValues::Stars, 3);
    engine::SceneObject* win = findAny("WinUI");
    ASSERT_TRUE(win->activeSelf());
    EXPECT_TRUE(GlobalValues::isWinUI);
    EXPECT_FALSE(GlobalValues::isPause);
    const WinUI& wu = *win->get<WinUI>();
    EXPECT_EQ(wu.scoreText->text, "SCORE: 1120");
    EXPECT_EQ(wu.targetText->text, "TARGET: 1000");
    // The best score keeps the higher value, the next level is open, and the file says so.
    EXPECT_EQ(GlobalValues::BestScore, 2000);
    EXPECT_FALSE(record(6).Locked);
    FileUtils f;
    f.path = FileUtils::LevelFilePath();
    auto stored = f.load();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[4]->Stars, 3);
    EXPECT_EQ((*stored)[4]->HightScore, 2000);
    EXPECT_FALSE((*stored)[5]->Locked);

    // Stars at 0.8 s, 1.6 s and 2.4 s, with a sound each.
    auto lit = [&] {
        int n = 0;
        for (auto& s : wu.stars) n += s->activeSelf();
        return n;
    };
    const size_t starSounds = played("star");
    EXPECT_EQ(lit(), 0);
    stepSeconds(0.75f);
    EXPECT_EQ(lit(), 0);
    stepSeconds(0.1f);
    EXPECT_EQ(lit(), 1);
    stepSeconds(0.8f);
    EXPECT_EQ(lit(), 2);
    stepSeconds(0.8f);
    EXPECT_EQ(lit(), 3);
    EXPECT_EQ(played("star") - starSounds, 3u);
    EXPECT_EQ(played("win"), 1u);
    EXPECT_EQ(PlayReport::current()->outcome, "won");
    EXPECT_EQ(PlayReport::current()->stars, 3);
}

TEST_F(Panels, AdvertThenButtonsAfterTheStars) {
    finishWith(1, 1060);  // two stars: the advert at 3.5 s
    ASSERT_EQ(GlobalValues::Stars, 2);
    // The level ended up to a frame before finishWith returned, 0.05 s ago.
    stepSeconds(3.4f);
    EXPECT_EQ(ads().onScreen(), nullptr);
    EXPECT_FALSE(shown("WinButtons"));
    stepSeconds(0.1f);
    ASSERT_NE(ads().onScreen(), nullptr);  // the interstitial, since no video is ready
    // The game stands still under it; once closed, the buttons wait one more second, as an advert was ready.
    stepSeconds(3);
    EXPECT_FALSE(shown("WinButtons"));
    ads().closeOnScreen();
    stepSeconds(0.85f);
    EXPECT_FALSE(shown("WinButtons"));
    stepSeconds(0.15f);
    EXPECT_TRUE(shown("WinButtons"));
}

TEST_F(Panels, StarsLightOnlyOnceAnAdvertOverThePanelHasClosed) {
    finishWith(1, 1200);
    ASSERT_EQ(GlobalValues::Stars, 3);
    ASSERT_TRUE(GameManager::of(eng)->isInterstitialAdvertReady());
    GameManager::of(eng)->watchSkipableVideoAd();  // an advert comes up as the panel opens
    step();
    ASSERT_NE(ads().onScreen(), nullptr);
    const WinUI& wu = *findAny("WinUI")->get<WinUI>();
    auto lit = [&] {
        int n = 0;
        for (auto& st : wu.stars) n += st->activeSelf();
        return n;
    };
    stepSeconds(4);
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(played("star"), 0u);
    ads().closeOnScreen();
    stepSeconds(0.7f);
    EXPECT_EQ(lit(), 0);
    stepSeconds(0.15f);
    EXPECT_EQ(lit(), 1);
    stepSeconds(1.6f);
    EXPECT_EQ(lit(), 3);
}

TEST_F(Panels, ButtonsAtOnceWithoutAnyAdvert) {
    Settings::current().adFillRate = 0;
    finishWith(1, 10);
    EXPECT_EQ(PlayerInfo::gameOverCounter, 1);
    EXPECT_EQ(prefs.getInt(PlayerInfo::GAMEOVER_KEY, -1), 1);
    stepSeconds(1.45f);
    EXPECT_FALSE(shown("GameOverButtons"));
    stepSeconds(0.1f);
    EXPECT_TRUE(shown("GameOverButtons"));
    EXPECT_TRUE(logs.contains("Interstitial is not ready yet"));
}

TEST_F(Panels, NextLevelSavesAgainAndWrapsAfterTheLast) {
    finishWith(300, 1000);
    playToButtons();
    ads().closeOnScreen();
    const std::string file = FileUtils::LevelFilePath();
    std::filesystem::remove(file);
    click("NextLevelButton");
    EXPECT_TRUE(std::filesystem::exists(file));  // written again before the scene goes
    EXPECT_EQ(GlobalValues::level, 1);
    step(30);
    EXPECT_EQ(eng.activeSceneName(), "Play");
    EXPECT_FALSE(flow().gameover);
}

TEST_F(Panels, GameOverPanelAndItsButtons) {
    finishWith(7, 999);
    engine::SceneObject* lost = findAny("GameOverUI");
    ASSERT_TRUE(lost->activeSelf());
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_TRUE(GlobalValues::isGameoverUI);
    const auto& gu = *lost->get<::GameOverUI>();
    EXPECT_EQ(gu.scoreText->text, "Score: 999");
    EXPECT_EQ(gu.targetText->text, "Target: 1000");
    EXPECT_EQ(played("lose"), 1u);
    EXPECT_EQ(PlayReport::current()->outcome, "lost");
    EXPECT_TRUE(record(8).Locked == Data::DefaultRecord(7)->Locked);  // nothing unlocked
    playToButtons();
    ads().closeOnScreen();
    click("RestartButton");
    step(30);
    EXPECT_EQ(GlobalValues::level, 7);
    EXPECT_FALSE(flow().gameover);
    EXPECT_FALSE(GlobalValues::isGameoverUI);
}

TEST_F(Panels, SoundOffLoadsOnTheNextFrameWithoutAClick) {
    finishWith(1, 2000);
    TraverseScreenScript::isMusic = false;
    playToButtons();
    ads().closeOnScreen();
    const size_t clicks = played("click");
    click("MenuButton");
    step(2);
    EXPECT_EQ(eng.activeSceneName(), "welcome");
    EXPECT_EQ(played("click"), clicks);
}

TEST_F(Panels, ShareTextsAreTheGamesOwn) {
    const std::string url = Settings::current().RateMeUrl;
    finishWith(1, 2000);
    playToButtons();
    ads().closeOnScreen();
    click("ShareButton");
    click("ShareButton");
    ASSERT_EQ(eng.shareSheet().history.size(), 2u);
    const auto& s = eng.shareSheet().history[0];
    EXPECT_EQ(s.title, "Plumtangle");
    EXPECT_EQ(s.subject, "Get rid of anger & stress");
    EXPECT_EQ(s.text,
              "Brindlewick Match 3 is a mood changing game it will make you happy even when you're angry and "
              "stressed. So what are you waiting for? download, play, share it with your friends & enjoy!\n Free "
              "Download\n " + url);
    EXPECT_EQ(eng.shareSheet().history[1].text, s.text);
    EXPECT_EQ(GameOverUI::shareText(),
              "Brindlewick Classic is a mood changing game it will make you happy even when you're angry and "
              "stressed. So what are you waiting for? download, play, share it with your friends & enjoy!\n Free "
              "Download\n " + url);
}

// The desktop sheet copies the text; a copy that failed goes unmentioned, as a cancelled share would.
TEST_F(Panels, ShareNoticeOnlyWhenTheTextReachedTheClipboard) {
    finishWith(1, 2000);
    playToButtons();
    ads().closeOnScreen();
    struct {
        bool copied;
        const char* notice;  // null: none shown
    } cases[] = {{false, nullptr}, {true, engine::ShareSheet::kCopiedNotice}};
    for (auto c : cases) {
        std::string onClipboard;
        eng.shareSheet().clipboardHandler = [&](const std::string& t) {
            onClipboard = t;
            return c.copied;
        };
        click("ShareButton");
        EXPECT_EQ(onClipboard, WinUI::shareText());
        engine::SceneObject* n = findAny(engine::ShareSheet::kNoticeName);
        if (!c.notice) {
            EXPECT_EQ(n, nullptr);
        } else {
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->getInChildren<engine::UiText>(true)->text, c.notice);
        }
        stepSeconds(engine::ShareSheet::kNoticeSeconds + 0.1f);
        EXPECT_EQ(findAny(engine::ShareSheet::kNoticeName), nullptr);
    }
}

// The rate prompt: its counter and flag over a run of ended levels.
TEST_F(Panels, RatePromptRules) {
    struct Step {
        int score;            // >= 1000 wins
        bool expectPrompt;
        const char* answer;   // button pressed when it shows
    };
    auto play = [&](const Step& s) {
        finishWith(1, s.score);
        playToButtons();
        ads().closeOnScreen();
        const bool prompt = shown("RateMeWindow");
        EXPECT_EQ(prompt, s.expectPrompt) << "counter " << PlayerInfo::gameOverCounter;
        if (prompt) {
            EXPECT_TRUE(shown("LikeGame"));
            EXPECT_FALSE(shown("RateGame"));
            if (s.answer) click(s.answer);
        }
    };
    // A fresh player: two wins, then a loss, and the prompt waits for the next win.
    for (Step s : {Step{2000, false, nullptr}, Step{2000, false, nullptr}, Step{10, false, nullptr},
                   Step{2000, true, "NoButton"}})
        play(s);
    EXPECT_EQ(PlayerInfo::gameOverCounter, 0);
    EXPECT_EQ(prefs.getInt(PlayerInfo::GAMEOVER_KEY, -1), 0);
    // Declined: two wins without it, the third shows it again; then the player goes to rate.
    for (Step s : {Step{2000, false, nullptr}, Step{2000, false, nullptr}, Step{2000, true, "YesButton"}}) play(s);
    EXPECT_TRUE(shown("RateGame"));
    EXPECT_EQ(flow().rateGameText->text, "Please rate to give us your valuable feedback!");
    click("RateButton");
    EXPECT_FALSE(shown("RateMeWindow"));
    ASSERT_EQ(eng.device().openedUrls.size(), 1u);
    EXPECT_EQ(eng.device().openedUrls[0], Settings::current().RateMeUrl);
    EXPECT_EQ(prefs.getInt(PlayerInfo::RATEAPP_KEY, -1), 0);
    // Gone to rate stays gone, also after a restart of the game (the flag is read back).
    PlayerInfo::showLikeWindowAgain = 1;
    PlayerInfo::GetSavedValued();
    for (int k = 0; k < 4; ++k) play(Step{2000, false, nullptr});
}
