/*
 * Checks how the player's progress travels from PlayerInfo's static fields to the engine's
 * preference store and back. The fixture owns an engine, whose store the tests fill or read
 * directly, and a clock they move by hand, so expected tick counts are exact. Since the fields are
 * static they outlive a test, and a test first sets the fields whose loading it wants to prove.
 */
#include <gtest/gtest.h>

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/device/WallClock.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"

namespace {

class PlayerInfoTest : public ::testing::Test {
protected:
    // The engine's wall clock stands still at a fixed moment until a test moves it on.
    void SetUp() override {
        // The clock has to be tied to seconds_ before now_ is read, or now_ would hold a moment
        // the later loads never see.
        engine::WallClock::followGameTime([this] { return seconds_; });
        now_ = PlayerInfo::CurrentTickCount();
    }
    void later(int seconds) {
        seconds_ += seconds;
        // A tick is 100 nanoseconds, ten million to the second, so later(5) moves now_ on by
        // 50,000,000.
        now_ += uint64_t(seconds) * 10'000'000;
    }
    engine::Engine eng_;
    engine::Prefs& prefs_ = eng_.prefs();
    double seconds_ = 0;
    uint64_t now_ = 0;
};

TEST_F(PlayerInfoTest, EmptyStoreGivesDefaults) {
    // Start from the opposite of the defaults, so the checks pass only if Init really writes these
    // fields.
    PlayerInfo::soundOnn = false;
    PlayerInfo::showLikeWindowAgain = 0;
    PlayerInfo::themesUnlocked = {0, 1, 1, 1};
    PlayerInfo::Init();
    EXPECT_EQ(PlayerInfo::currentUnlockedLevel, 1);
    EXPECT_TRUE(PlayerInfo::soundOnn);
    EXPECT_FALSE(PlayerInfo::rateMeShown);
    EXPECT_EQ(PlayerInfo::showLikeWindowAgain, 1);
    EXPECT_EQ(PlayerInfo::gameOverCounter, 0);
    EXPECT_EQ(PlayerInfo::isRewardAvailable, 0);
    EXPECT_EQ(PlayerInfo::rewardValue, 0);
    EXPECT_EQ(PlayerInfo::themesUnlocked, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(PlayerInfo::lastChestOpened, now_);
    EXPECT_EQ(PlayerInfo::themesLockTime, (std::array<uint64_t, 4>{now_, now_, now_, now_}));
    // Missing tick counts follow the clock on the next load.
    later(5);
    // Had Init stored its default tick count, this load would return the moment five seconds
    // earlier.
    PlayerInfo::GetSavedValued();
    EXPECT_EQ(PlayerInfo::lastChestOpened, now_);
}

TEST_F(PlayerInfoTest, SaveThenLoadKeepsEveryStoredField) {
    PlayerInfo::currentUnlockedLevel = 42;
    PlayerInfo::currentPlay = 7;
    PlayerInfo::soundOnn = false;
    PlayerInfo::rateMeShown = true;
    PlayerInfo::currentVehicle = 3;
    PlayerInfo::kilometers = 12.25f;
    PlayerInfo::stars = 99;
    PlayerInfo::unlockedVehicles = 2;
    PlayerInfo::showLikeWindowAgain = 0;
    PlayerInfo::gameOverCounter = 5;
    PlayerInfo::lastChestOpened = (1ull << 53) + 1;  // not representable as a double
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 30;
    PlayerInfo::themesUnlocked = {1, 1, 0, 1};
    // The largest 64-bit value must survive, and a stored 0 must come back as 0 instead of being
    // taken for a missing entry.
    PlayerInfo::themesLockTime = {1, 18446744073709551615ull, (1ull << 60) + 3, 0};
    PlayerInfo::SaveValues();
    // Tick counts are kept as decimal text: through a double, this one would come back ending in
    // 992.
    EXPECT_EQ(prefs_.getString(PlayerInfo::DAILY_REWARDED_KEY, ""), "9007199254740993");
    EXPECT_EQ(prefs_.getInt(PlayerInfo::ThemeKey(PlayerInfo::THEMES_UNLOCKED_KEY, 3), -1), 1);

    PlayerInfo::currentUnlockedLevel = 0;
    PlayerInfo::kilometers = 0;
    PlayerInfo::lastChestOpened = 0;
    PlayerInfo::themesLockTime = {};
    PlayerInfo::soundOnn = true;
    PlayerInfo::GetSavedValued();
    EXPECT_EQ(PlayerInfo::currentUnlockedLevel, 42);
    EXPECT_EQ(PlayerInfo::currentPlay, 7);
    EXPECT_FALSE(PlayerInfo::soundOnn);
    EXPECT_TRUE(PlayerInfo::rateMeShown);
    EXPECT_EQ(PlayerInfo::currentVehicle, 3);
    EXPECT_EQ(PlayerInfo::kilometers, 12.25f);
    EXPECT_EQ(PlayerInfo::stars, 99);
    EXPECT_EQ(PlayerInfo::unlockedVehicles, 2);
    EXPECT_EQ(PlayerInfo::showLikeWindowAgain, 0);
    EXPECT_EQ(PlayerInfo::gameOverCounter, 5);
    EXPECT_EQ(PlayerInfo::lastChestOpened, (1ull << 53) + 1);
    EXPECT_EQ(PlayerInfo::isRewardAvailable, 1);
    EXPECT_EQ(PlayerInfo::rewardValue, 30);
    EXPECT_EQ(PlayerInfo::themesUnlocked, (std::array<int32_t, 4>{1, 1, 0, 1}));
    EXPECT_EQ(PlayerInfo::themesLockTime,
              (std::array<uint64_t, 4>{1, 18446744073709551615ull, (1ull << 60) + 3, 0}));
}

TEST_F(PlayerInfoTest, OnlyOneReadsAsTrue) {
    // Neither value is 0, yet both load as false, because only exactly 1 counts as true. The save
    // then writes the flag back as 0, replacing the 2.
    prefs_.setInt(PlayerInfo::SOUND_ON_KEY, 2);
    prefs_.setInt(PlayerInfo::RATE_ME_KEY, -1);
    PlayerInfo::Init();
    EXPECT_FALSE(PlayerInfo::soundOnn);
    EXPECT_FALSE(PlayerInfo::rateMeShown);
    PlayerInfo::SaveValues();
    EXPECT_EQ(prefs_.getInt(PlayerInfo::SOUND_ON_KEY, -1), 0);
}

TEST_F(PlayerInfoTest, BadTickTextFallsBackToNow) {
    // Several of these would pass a lenient parser: strtoull skips the space, accepts a sign and
    // stops quietly at the x. The last is 2^64, one more than fits.
    for (const char* bad : {"", "-5", "+5", " 12", "12x", "1e9", "18446744073709551616"}) {
        SCOPED_TRACE(bad);
        prefs_.setString(PlayerInfo::DAILY_REWARDED_KEY, bad);
        // A good entry beside the bad one shows that each is parsed by itself: 77 must load
        // although lastChestOpened falls back.
        prefs_.setString(PlayerInfo::ThemeKey(PlayerInfo::THEMES_LOCKED_TIME_KEY, 2), "77");
        engine::Log::Capture log;
        PlayerInfo::GetSavedValued();
        EXPECT_EQ(PlayerInfo::lastChestOpened, now_);
        EXPECT_EQ(PlayerInfo::themesLockTime[2], 77u);
        EXPECT_TRUE(log.contains("lastChestOpened"));
    }
}

TEST(PlayerInfoClock, TicksCountFromYearOne) {
    // 2020-01-01 00:00 is 637134336000000000 ticks; local time is within a day of UTC.
    engine::Engine eng;
    uint64_t t = PlayerInfo::CurrentTickCount();
    // A count from 1970 would be only about 1.6e16 in 2020, so the lower bound catches a wrong
    // starting year.
    EXPECT_GT(t, 637134336000000000ull);
    EXPECT_LT(t, 637134336000000000ull + 100ull * 365 * 864000000000ull);
}

}  // namespace
