#pragma once
// The player's lasting state outside the level file, and the table of every preference key of the game.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ProcessState.h"

class PlayerInfo {
public:
    static inline int32_t speed = 0;
    static inline int32_t currentUnlockedLevel = 1;
    static inline int32_t currentPlay = 0;
    static inline bool soundOnn = true;
    static inline bool rateMeShown = false;
    static inline int32_t currentVehicle = 0;
    static inline float kilometers = 0;
    static inline int32_t stars = 0;
    static inline int32_t unlockedVehicles = 0;
    static inline int32_t totalVehicles = 4;
    static inline bool isGamesGuiActivated = false;
    static inline int32_t showLikeWindowAgain = 1;
    static inline int32_t gameOverCounter = 0;
    static inline int32_t currLoadedtheme = 0;
    static inline uint64_t lastChestOpened = 0;
    static inline int32_t isRewardAvailable = 0;
    static inline int32_t rewardValue = 0;
    static inline std::array<float, 4> themesUnlockDuration{};
    static inline std::array<int32_t, 4> themesUnlocked{1, 0, 0, 0};
    static inline std::array<uint64_t, 4> themesLockTime{};
    static inline int32_t spinNotificationIncrementId = 0;
    static inline std::array<int32_t, 4> themeNotificationIncrementId{10, 20, 30, 40};
    static inline int32_t totalLevels = 300;

    static constexpr std::string_view CURRENT_PLAY_KEY = "CurrentPlay";
    static constexpr std::string_view CURRENT_UNLOCKED_LEVEL_KEY = "CurrentUnlockedLevel";
    static constexpr std::string_view SOUND_ON_KEY = "SoundOn";
    static constexpr std::string_view RATE_ME_KEY = "RateMe";
    static constexpr std::string_view CURRENT_VEHICLE_KEY = "currentVehicle";
    static constexpr std::string_view KILOMETERS_KEY = "kilometers";
    static constexpr std::string_view STARS_KEY = "stars";
    static constexpr std::string_view UNLOCKED_VEHICLES = "unlockedVehicles";
    static constexpr std::string_view DAILY_REWARDED_KEY = "lastChestOpened";
    static constexpr std::string_view IS_REWARD_AVAILABLE_KEY = "isRewardAvailable";
    static constexpr std::string_view REWARD_VALUE_KEY = "rewardValue";
    static constexpr std::string_view THEMES_LOCKED_TIME_KEY = "themesLockTime";
    static constexpr std::string_view THEMES_UNLOCKED_KEY = "themesUnlocked";
    // Keys the rest of the game reads and writes on its own; named here so that no call site spells one.
    static constexpr std::string_view GAMEOVER_KEY = "GAMEOVER";
    static constexpr std::string_view RATEAPP_KEY = "RATEAPP";
    static constexpr std::string_view TUTORIAL_KEY = "Tutorial";
    static constexpr std::string_view SOUND_KEY = "Sound";
    static constexpr std::string_view NPA_KEY = "NPA";
    static constexpr std::string_view CONSENT_CHECK_KEY = "consentCheck";
    static constexpr std::string_view IS_EU_COUNTRY_KEY = "isEUCountry";
    static constexpr std::string_view PUSH_REWARD_NOTIFY_KEY = "PushRewardNotify";
    static constexpr std::string_view REAWRDED_FIRST_TIME_KEY = "ReawrdedFirstTime";
    // The sound settings panel's sliders, 0..1 (read and written by SoundVolumes).
    static constexpr std::string_view MUSIC_VOLUME_KEY = "MusicVolume";
    static constexpr std::string_view EFFECTS_VOLUME_KEY = "EffectsVolume";
    // The desktop window: its windowed size and position, and whether it was fullscreen (WindowPlacement).
    static constexpr std::string_view WINDOW_X_KEY = "WindowX";
    static constexpr std::string_view WINDOW_Y_KEY = "WindowY";
    static constexpr std::string_view WINDOW_WIDTH_KEY = "WindowWidth";
    static constexpr std::string_view WINDOW_HEIGHT_KEY = "WindowHeight";
    static constexpr std::string_view WINDOW_FULLSCREEN_KEY = "WindowFullscreen";
    // The language the player picked in the menu (a code of engine::Language; empty: the device's).
    static constexpr std::string_view LANGUAGE_KEY = "Language";
    // The player's reduced-motion switch, 1 on, 0 off; absent until the player has used it (ReducedMotion).
    static constexpr std::string_view REDUCED_MOTION_KEY = "ReducedMotion";

    static void Init();
    static void GetSavedValued();
    static void SaveValues();

    // A per-theme key: the base key followed by the index digits.
    static std::string ThemeKey(std::string_view base, int index);

    // Local date and time as 100 ns ticks since 1 January of year 1, from the engine's wall clock.
    static uint64_t CurrentTickCount();

private:
    static uint64_t readTicks(std::string_view key);

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(PlayerInfo::speed),
        PLUMTANGLE_KEPT(PlayerInfo::currentUnlockedLevel), PLUMTANGLE_KEPT(PlayerInfo::currentPlay),
        PLUMTANGLE_KEPT(PlayerInfo::soundOnn), PLUMTANGLE_KEPT(PlayerInfo::rateMeShown),
        PLUMTANGLE_KEPT(PlayerInfo::currentVehicle), PLUMTANGLE_KEPT(PlayerInfo::kilometers),
        PLUMTANGLE_KEPT(PlayerInfo::stars), PLUMTANGLE_KEPT(PlayerInfo::unlockedVehicles),
        PLUMTANGLE_KEPT(PlayerInfo::totalVehicles), PLUMTANGLE_KEPT(PlayerInfo::isGamesGuiActivated),
        PLUMTANGLE_KEPT(PlayerInfo::showLikeWindowAgain), PLUMTANGLE_KEPT(PlayerInfo::gameOverCounter),
        PLUMTANGLE_KEPT(PlayerInfo::currLoadedtheme), PLUMTANGLE_KEPT(PlayerInfo::lastChestOpened),
        PLUMTANGLE_KEPT(PlayerInfo::isRewardAvailable), PLUMTANGLE_KEPT(PlayerInfo::rewardValue),
        PLUMTANGLE_KEPT(PlayerInfo::themesUnlockDuration), PLUMTANGLE_KEPT(PlayerInfo::themesUnlocked),
        PLUMTANGLE_KEPT(PlayerInfo::themesLockTime), PLUMTANGLE_KEPT(PlayerInfo::spinNotificationIncrementId),
        PLUMTANGLE_KEPT(PlayerInfo::themeNotificationIncrementId), PLUMTANGLE_KEPT(PlayerInfo::totalLevels)};
};
