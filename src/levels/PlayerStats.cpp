/*
 * Adds finished plays and wheel spins to lifetime figures in the preference store. Nothing is
 * cached: each update loads the figures into a fresh object, changes them and saves them all, so
 * one update must finish before another starts. forEachFigure() pairs each key with its field for
 * both directions, which keeps load() and save() in step.
 */
#include "levels/PlayerStats.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "levels/PlayReport.h"
#include "platform/storage/Prefs.h"

namespace {

// Each figure once, with its key, in the order they are stored.
template <class Stats, class F>
void forEachFigure(Stats& s, F&& f) {
    f(PlayerStats::LEVELS_WON_KEY, s.levelsWon);
    f(PlayerStats::STARS_EARNED_KEY, s.starsEarned);
    f(PlayerStats::TOTAL_SCORE_KEY, s.totalScore);
    f(PlayerStats::BEST_SCORE_KEY, s.bestScore);
    f(PlayerStats::CHAINS_KEY, s.chains);
    f(PlayerStats::LONGEST_CHAIN_KEY, s.longestChain);
    f(PlayerStats::POWERS_KEY, s.powersFired);
    f(PlayerStats::THAWED_KEY, s.tilesThawed);
    f(PlayerStats::PLAY_SECONDS_KEY, s.playSeconds);
    f(PlayerStats::SPINS_KEY, s.spins);
    f(PlayerStats::EXTRA_SECONDS_KEY, s.extraSeconds);
}

}  // namespace

PlayerStats PlayerStats::load() {
    const engine::Prefs& p = engine::Prefs::current();
    PlayerStats s;
    forEachFigure(s, [&](std::string_view key, auto& v) {
        // The field's own type picks the store call, so changing a figure's width also changes how
        // its key is read and written.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int64_t>) v = p.getInt64(key, 0);
        else v = p.getInt(key, 0);
    });
    return s;
}

void PlayerStats::save() const {
    engine::Prefs& p = engine::Prefs::current();
    forEachFigure(*this, [&](std::string_view key, const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int64_t>) p.setInt64(key, v);
        else p.setInt(key, v);
    });
}

void PlayerStats::addPlay(const PlayRecord& play) {
    PlayerStats s = load();
    const bool won = play.outcome == "won";
    // A 3-star win over a record of 1 adds 2; a 2-star win over a record of 3 gives -1, which
    // max() lifts to 0.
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
    // Adding 0.5 before the cast rounds to whole seconds: 12.5 counts as 13, 12.4 as 12.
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
    // Negative input shows as 0s; the top, 3599940, shows as 999h 59m, so the text fits the
    // buffer.
    seconds = std::clamp<int64_t>(seconds, 0, 999 * 3600 + 59 * 60);
    // 3900 seconds is 1 hour and 65 % 60 = 5 minutes, giving 1h 05m.
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    int n;
    if (h > 0) n = std::snprintf(buf, sizeof buf, "%lldh %02lldm", h, m);
    else if (m > 0) n = std::snprintf(buf, sizeof buf, "%lldm %02llds", m, s);
    else n = std::snprintf(buf, sizeof buf, "%llds", s);
    return std::string(buf, size_t(n));
}
