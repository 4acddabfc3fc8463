#pragma once
// The player's lifetime figures for the statistics panel, kept in the preference store beside
// PlayerInfo's keys (all ours start with "Stats", so none can clash). A finished level adds its play
// at once and each write commits on its own, so a crash mid-level loses that level only.
#include <cstdint>
#include <string>
#include <string_view>

struct PlayRecord;

class PlayerStats {
public:
    static constexpr std::string_view LEVELS_WON_KEY = "StatsLevelsWon";
    static constexpr std::string_view STARS_EARNED_KEY = "StatsStarsEarned";
    static constexpr std::string_view TOTAL_SCORE_KEY = "StatsTotalScore";
    static constexpr std::string_view BEST_SCORE_KEY = "StatsBestScore";
    static constexpr std::string_view CHAINS_KEY = "StatsChains";
    static constexpr std::string_view LONGEST_CHAIN_KEY = "StatsLongestChain";
    static constexpr std::string_view POWERS_KEY = "StatsPowersFired";
    static constexpr std::string_view THAWED_KEY = "StatsTilesThawed";
    static constexpr std::string_view PLAY_SECONDS_KEY = "StatsPlaySeconds";
    static constexpr std::string_view SPINS_KEY = "StatsSpins";
    static constexpr std::string_view EXTRA_SECONDS_KEY = "StatsExtraSeconds";

    static constexpr int maxStars = 900;  // three on each of the 300 levels

    int32_t levelsWon = 0;
    int32_t starsEarned = 0;
    int64_t totalScore = 0;
    int32_t bestScore = 0;
    int64_t chains = 0;
    int32_t longestChain = 0;
    int64_t powersFired = 0;
    int64_t tilesThawed = 0;
    int64_t playSeconds = 0;
    int32_t spins = 0;
    int64_t extraSeconds = 0;

    static PlayerStats load();
    void save() const;

    // A play that has just ended (won or lost) adds to the figures, which are stored at once.
    static void addPlay(const PlayRecord& play);
    // A spin of the daily wheel.
    static void addSpin();

    // "1h 05m", "12m 09s", "42s": play time short enough for a figure box (capped at 999 hours).
    static std::string formatDuration(int64_t seconds);
};
