/*
 * Loads the player's lasting state from the preference store into static fields and writes it
 * back. Loading must come before the first SaveValues(), which would otherwise overwrite the
 * stored values with the fields' defaults. Moments are stored as decimal text and pass through
 * readTicks(), which puts the current time in place of a missing or malformed one. The two
 * directions are written out separately, so a new lasting field needs a line in both.
 */
#include "levels/PlayerInfo.h"

#include <charconv>

#include "platform/device/WallClock.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"

void PlayerInfo::Init() { GetSavedValued(); }

std::string PlayerInfo::ThemeKey(std::string_view base, int index) {
    return std::string(base) + std::to_string(index);
}

uint64_t PlayerInfo::CurrentTickCount() { return engine::WallClock::localTicks(); }

// The game only ever writes plain decimal digits here; anything else (a sign, spaces, an overflow) is not a
// moment we can trust, so it reads as missing.
uint64_t PlayerInfo::readTicks(std::string_view key) {
    auto& prefs = engine::Prefs::current();
    const uint64_t now = CurrentTickCount();
    // A missing moment counts as now and is not stored here, so each load gives a later one until
    // SaveValues() fixes it.
    if (!prefs.hasKey(key)) return now;
    std::string text = prefs.getString(key, std::to_string(now));
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    // 18446744073709551616, one above the largest uint64_t, is all digits and read to its end, so
    // only ec rejects it.
    if (!digitsOnly || ec != std::errc() || end != text.data() + text.size()) {
        engine::Log::warning("PlayerInfo: " + std::string(key) + " holds \"" + text +
                             "\", not a tick count; using the current time");
        return now;
    }
    return value;
}

void PlayerInfo::GetSavedValued() {
    auto& prefs = engine::Prefs::current();
    currentUnlockedLevel = prefs.getInt(CURRENT_UNLOCKED_LEVEL_KEY, 1);
    currentPlay = prefs.getInt(CURRENT_PLAY_KEY, 0);
    // Only a stored 1 means on; any other number reads as off.
    soundOnn = prefs.getInt(SOUND_ON_KEY, 1) == 1;
    rateMeShown = prefs.getInt(RATE_ME_KEY, 0) == 1;
    currentVehicle = prefs.getInt(CURRENT_VEHICLE_KEY, 0);
    kilometers = prefs.getFloat(KILOMETERS_KEY, 0);
    stars = prefs.getInt(STARS_KEY, 0);
    unlockedVehicles = prefs.getInt(UNLOCKED_VEHICLES, 0);
    gameOverCounter = prefs.getInt(GAMEOVER_KEY, 0);
    showLikeWindowAgain = prefs.getInt(RATEAPP_KEY, 1);
    lastChestOpened = readTicks(DAILY_REWARDED_KEY);
    isRewardAvailable = prefs.getInt(IS_REWARD_AVAILABLE_KEY, 0);
    rewardValue = prefs.getInt(REWARD_VALUE_KEY, 0);
    // Theme 0 starts unlocked and the others locked, unless the store says otherwise.
    for (size_t i = 0; i < themesUnlocked.size(); ++i)
        themesUnlocked[i] = prefs.getInt(ThemeKey(THEMES_UNLOCKED_KEY, static_cast<int>(i)), i == 0 ? 1 : 0);
    for (size_t i = 0; i < themesLockTime.size(); ++i)
        themesLockTime[i] = readTicks(ThemeKey(THEMES_LOCKED_TIME_KEY, static_cast<int>(i)));
}

void PlayerInfo::SaveValues() {
    auto& prefs = engine::Prefs::current();
    prefs.setInt(CURRENT_VEHICLE_KEY, currentVehicle);
    prefs.setFloat(KILOMETERS_KEY, kilometers);
    prefs.setInt(STARS_KEY, stars);
    prefs.setInt(UNLOCKED_VEHICLES, unlockedVehicles);
    prefs.setInt(CURRENT_UNLOCKED_LEVEL_KEY, currentUnlockedLevel);
    prefs.setInt(CURRENT_PLAY_KEY, currentPlay);
    prefs.setInt(SOUND_ON_KEY, soundOnn ? 1 : 0);
    prefs.setInt(RATE_ME_KEY, rateMeShown ? 1 : 0);
    prefs.setInt(RATEAPP_KEY, showLikeWindowAgain);
    prefs.setInt(GAMEOVER_KEY, gameOverCounter);
    // Written as plain decimal digits, the only form readTicks() accepts.
    prefs.setString(DAILY_REWARDED_KEY, std::to_string(lastChestOpened));
    prefs.setInt(IS_REWARD_AVAILABLE_KEY, isRewardAvailable);
    prefs.setInt(REWARD_VALUE_KEY, rewardValue);
    // Index 2 is stored under "themesUnlocked2", the same key the load loop builds.
    for (size_t i = 0; i < themesUnlocked.size(); ++i)
        prefs.setInt(ThemeKey(THEMES_UNLOCKED_KEY, static_cast<int>(i)), themesUnlocked[i]);
    for (size_t i = 0; i < themesLockTime.size(); ++i)
        prefs.setString(ThemeKey(THEMES_LOCKED_TIME_KEY, static_cast<int>(i)), std::to_string(themesLockTime[i]));
}
