// The player's statistics: what two played levels add to the stored figures, and what the menu's
// statistics panel then shows.
#include <gtest/gtest.h>

#include <string>

#include "../support/GameFixture.h"
#include "levels/PlayReport.h"
#include "levels/PlayerStats.h"
#include "play/Autoplayer.h"
#include "shell/StatisticsUI.h"

namespace {

struct StatisticsTest : GameFixture {
    // The level is played by the built-in player until its verdict.
    PlayRecord playLevel(int level, float limit, int target, bool withAds) {
        startLevel(level, limit, target, withAds);
        for (int i = 0; i < 60 * 120 && !flow().gameover; ++i) step();
        EXPECT_TRUE(flow().gameover);
        return *PlayReport::current();
    }
    std::string value(const std::string& box) {
        engine::SceneObject* o = findAny(box);
        engine::SceneObject* v = o ? o->findChild("Value") : nullptr;
        return v ? v->get<engine::UiText>()->text : "<no " + box + ">";
    }
};

TEST_F(StatisticsTest, TwoPlayedLevelsAddUpInTheStoreAndOnThePanel) {
    // Figures from earlier days: the new plays add to them, the best ones only when beaten.
    prefs.setInt(PlayerStats::LEVELS_WON_KEY, 4);
    prefs.setInt(PlayerStats::STARS_EARNED_KEY, 9);
    prefs.setInt64(PlayerStats::TOTAL_SCORE_KEY, 1000000);
    prefs.setInt(PlayerStats::BEST_SCORE_KEY, 999999);
    prefs.setInt(PlayerStats::LONGEST_CHAIN_KEY, 2);
    prefs.setInt(PlayerStats::SPINS_KEY, 3);
    prefs.setInt64(PlayerStats::PLAY_SECONDS_KEY, 3590);
    Autoplayer::install(eng);

    // A won level that had one star before: only the stars above that count. A prize of extra time waits.
    record(1).Stars = 1;
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 5;
    const PlayRecord won = playLevel(1, 12, 40, false);
    ASSERT_EQ(won.outcome, "won");
    EXPECT_EQ(won.extraSeconds, 5);
    // A lost level out of reach, its two rewarded videos watched.
    const PlayRecord lost = playLevel(2, 6, 1000000, true);
    ASSERT_EQ(lost.outcome, "lost");
    ASSERT_GT(won.chains + lost.chains, 0);

    const PlayerStats s = PlayerStats::load();
    EXPECT_EQ(s.levelsWon, 5);
    EXPECT_EQ(s.starsEarned, 9 + won.stars - 1);
    EXPECT_EQ(s.totalScore, 1000000 + won.score + lost.score);
    EXPECT_EQ(s.bestScore, 999999);
    EXPECT_EQ(s.chains, won.chains + lost.chains);
    EXPECT_EQ(s.longestChain, std::max({2, won.longestChain, lost.longestChain}));
    EXPECT_EQ(s.powersFired, won.powersFired + lost.powersFired);
    EXPECT_EQ(s.tilesThawed, won.tilesThawed + lost.tilesThawed);
    EXPECT_EQ(s.extraSeconds, 5 + lost.extraSeconds);
    EXPECT_EQ(s.playSeconds, 3590 + int64_t(won.seconds + 0.5) + int64_t(lost.seconds + 0.5));
    EXPECT_NEAR(won.seconds, 12 + 5, 0.5);

    // The menu's statistics button opens the panel with those figures.
    eng.loadSceneNow("welcome");
    stepSeconds(3.5f);
    ASSERT_TRUE(shown("MainMenu"));
    EXPECT_FALSE(shown("StatisticsScreen"));
    click("StatsButton");
    step(2);
    ASSERT_TRUE(shown("StatisticsScreen"));
    EXPECT_EQ(value("StatStars"), std::to_string(8 + won.stars) + " / 900");
    EXPECT_EQ(value("StatLevelsWon"), "5");
    EXPECT_EQ(value("StatBestScore"), "999,999");
    EXPECT_EQ(value("StatSpins"), "3");
    for (auto [box, figure] : {std::pair{"StatTotalScore", StatisticsUI::TotalScore}, {"StatChains", StatisticsUI::Chains},
                               {"StatLongestChain", StatisticsUI::LongestChain}, {"StatPowers", StatisticsUI::Powers},
                               {"StatThawed", StatisticsUI::Thawed}, {"StatPlayTime", StatisticsUI::PlayTime},
                               {"StatExtraTime", StatisticsUI::ExtraTime}})
        EXPECT_EQ(value(box), StatisticsUI::textFor(figure, s)) << box;
    click("CloseButton");
    step(2);
    EXPECT_FALSE(shown("StatisticsScreen"));
}

// A prize won on the wheel and not yet used is extra time won already; using it in a level moves it
// into the stored figure without counting it twice.
TEST_F(StatisticsTest, APrizeStillPendingCountsAsExtraTimeWon) {
    prefs.setInt64(PlayerStats::EXTRA_SECONDS_KEY, 35);
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 10;
    PlayerInfo::SaveValues();
    auto shownFigure = [&] {
        eng.loadSceneNow("welcome");
        stepSeconds(3.5f);
        click("StatsButton");
        step(2);
        return value("StatExtraTime");
    };
    EXPECT_EQ(shownFigure(), "+45s");
    const PlayRecord played = playLevel(1, 3, 1000000, false);
    ASSERT_EQ(played.extraSeconds, 10);
    EXPECT_EQ(PlayerInfo::isRewardAvailable, 0);
    EXPECT_EQ(shownFigure(), "+45s");
}

TEST(PlayerStatsText, DurationsAndBigNumbersStayShort) {
    const std::pair<int64_t, const char*> durations[] = {
        {0, "0s"}, {59, "59s"}, {60, "1m 00s"}, {3599, "59m 59s"}, {3600, "1h 00m"}, {3600 * 5000, "999h 59m"}};
    for (auto [seconds, text] : durations) EXPECT_EQ(PlayerStats::formatDuration(seconds), text) << seconds;
    PlayerStats s;
    s.totalScore = 1234567890123;
    s.extraSeconds = 1500;
    s.starsEarned = 900;
    EXPECT_EQ(StatisticsUI::textFor(StatisticsUI::TotalScore, s), "1,234,567,890,123");
    EXPECT_EQ(StatisticsUI::textFor(StatisticsUI::ExtraTime, s), "+1,500s");
    EXPECT_EQ(StatisticsUI::textFor(StatisticsUI::Stars, s), "900 / 900");
}

}  // namespace
