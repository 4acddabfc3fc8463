#include "levels/PlayerStats.h"

#include <algorithm>
#include <cstdio>

#include "levels/PlayReport.h"
#include "platform/storage/prefs.h"

PlayerStats PlayerStats::load() {
    const engine::Prefs& p = engine::Prefs::current();
    PlayerStats s;
    s.levelsWon = p.getInt(LEVELS_WON_KEY, 0);
    s.starsEarned = p.getInt(STARS_EARNED_KEY, 0);
    s.totalScore = p.getInt64(TOTAL_SCORE_KEY, 0);
    s.bestScore = p.getInt(BEST_SCORE_KEY, 0);
    s.chains = p.getInt64(CHAINS_KEY, 0);
    s.longestChain = p.getInt(LONGEST_CHAIN_KEY, 0);
    s.powersFired = p.getInt64(POWERS_KEY, 0);
    s.tilesThawed = p.getInt64(THAWED_KEY, 0);
    s.playSeconds = p.getInt64(PLAY_SECONDS_KEY, 0);
    s.spins = p.getInt(SPINS_KEY, 0);
    s.extraSeconds = p.getInt64(EXTRA_SECONDS_KEY, 0);
    return s;
}

void PlayerStats::save() const {
    engine::Prefs& p = engine::Prefs::current();
    p.setInt(LEVELS_WON_KEY, levelsWon);
    p.setInt(STARS_EARNED_KEY, starsEarned);
    p.setInt64(TOTAL_SCORE_KEY, totalScore);
    p.setInt(BEST_SCORE_KEY, bestScore);
    p.setInt64(CHAINS_KEY, chains);
    p.setInt(LONGEST_CHAIN_KEY, longestChain);
    p.setInt64(POWERS_KEY, powersFired);
    p.setInt64(THAWED_KEY, tilesThawed);
    p.setInt64(PLAY_SECONDS_KEY, playSeconds);
    p.setInt(SPINS_KEY, spins);
    p.setInt64(EXTRA_SECONDS_KEY, extraSeconds);
}

void PlayerStats::addPlay(const PlayRecord& play) {
    PlayerStats s = load();
    const bool won = play.outcome == "won";
    if (won) {
        ++s.levelsWon;
        // Only a better rating of a level earns stars; replaying a three-star level adds none.
        s.starsEarned = std::min(maxStars, s.starsEarned + std::max(0, play.stars - play.starsBefore));
    }
    s.totalScore += play.score;
    s.bestScore = std::max(s.bestScore, play.score);
    s.chains += play.chains;
    s.longestChain = std::max(s.longestChain, play.longestChain);
    s.powersFired += play.powersFired;
    s.tilesThawed += play.tilesThawed;
    s.playSeconds += static_cast<int64_t>(play.seconds + 0.5);
    s.extraSeconds += play.extraSeconds;
    s.save();
}

void PlayerStats::addSpin() {
    PlayerStats s = load();
    ++s.spins;
    s.save();
}

std::string PlayerStats::formatDuration(int64_t seconds) {
    char buf[24];
    seconds = std::clamp<int64_t>(seconds, 0, 999 * 3600 + 59 * 60);
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    int n;
    if (h > 0) n = std::snprintf(buf, sizeof buf, "%lldh %02lldm", h, m);
    else if (m > 0) n = std::snprintf(buf, sizeof buf, "%lldm %02llds", m, s);
    else n = std::snprintf(buf, sizeof buf, "%llds", s);
    return std::string(buf, size_t(n));
}
