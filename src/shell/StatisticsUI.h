#pragma once
// The statistics panel of the main menu: each time it is shown it reads the player's figures from
// the preference store and writes them into its boxes.
#include <array>

#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"

class PlayerStats;

class StatisticsUI : public engine::Cloneable<StatisticsUI, engine::Behaviour> {
public:
    enum Figure { Stars, LevelsWon, TotalScore, BestScore, Chains, LongestChain, Powers, Thawed, PlayTime, Spins,
                  ExtraTime, FigureCount };
    std::array<engine::Ref<engine::UiText>, FigureCount> values;

    void onEnable() override;
    void references(engine::RefVisitor& v) override;

    // The text shown for one figure.
    static std::string textFor(Figure f, const PlayerStats& s);
};
