#include "shell/StatisticsUI.h"

#include <string>

#include "levels/PlayerInfo.h"
#include "levels/PlayerStats.h"
#include "platform/core/SceneObject.h"

namespace {

// "1,234,567": big totals read at a glance.
std::string grouped(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For 1234567 commas go in at i = 1 (6 digits left) and i = 4 (3 left); the test on i
        // keeps 123456 from starting with one.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

void StatisticsUI::references(engine::RefVisitor& v) {
    v(values);
}

std::string StatisticsUI::textFor(Figure f, const PlayerStats& s) {
    switch (f) {
        case Stars: return std::to_string(s.starsEarned) + " / " + std::to_string(PlayerStats::maxStars);
        case LevelsWon: return grouped(s.levelsWon);
        case TotalScore: return grouped(s.totalScore);
        case BestScore: return grouped(s.bestScore);
        case Chains: return grouped(s.chains);
        case LongestChain: return grouped(s.longestChain);
        case Powers: return grouped(s.powersFired);
        case Thawed: return grouped(s.tilesThawed);
        case PlayTime: return PlayerStats::formatDuration(s.playSeconds);
        case Spins: return grouped(s.spins);
        case ExtraTime: return "+" + grouped(s.extraSeconds) + "s";
        case FigureCount: break;
    }
    return {};
}

void StatisticsUI::onEnable() {
    PlayerStats s = PlayerStats::load();
    // A prize won on the wheel and not used yet is extra time won all the same; the level that uses
    // it adds it to the stored figure, and the prize is gone then.
    if (PlayerInfo::isRewardAvailable == 1 && PlayerInfo::rewardValue > 0) s.extraSeconds += PlayerInfo::rewardValue;
    for (int f = 0; f < FigureCount; ++f)
        if (auto* t = values[size_t(f)].get()) t->text = textFor(Figure(f), s);
}
