/*
 * Builds the statistics dialog and connects its labels to the StatisticsUI component on the screen
 * object. The wide star box and then a loop over a table each store a value label in that
 * component's `values`, indexed by figure. The screen is hidden last and returned for the caller
 * to show.
 */
#include "scenes/StatisticsPanel.h"

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "shell/StatisticsUI.h"
#include "shell/WelcomeUI.h"

using namespace engine;
using namespace palette;

namespace {

struct Box {
    StatisticsUI::Figure figure;
    const char* name;
    const char* caption;
};

constexpr Box kBoxes[] = {
    {StatisticsUI::LevelsWon, "StatLevelsWon", "Levels won"},
    {StatisticsUI::TotalScore, "StatTotalScore", "Total score"},
    {StatisticsUI::BestScore, "StatBestScore", "Best score"},
    {StatisticsUI::Chains, "StatChains", "Chains played"},
    {StatisticsUI::LongestChain, "StatLongestChain", "Longest chain"},
    {StatisticsUI::Powers, "StatPowers", "Powers fired"},
    {StatisticsUI::Thawed, "StatThawed", "Frozen thawed"},
    {StatisticsUI::PlayTime, "StatPlayTime", "Play time"},
    {StatisticsUI::Spins, "StatSpins", "Spins"},
    {StatisticsUI::ExtraTime, "StatExtraTime", "Extra time won"},
};

constexpr Vec2 kBoxSize{200, 100};

// The caption hangs from the top edge and the value from the bottom edge, so a change of height
// moves them apart. Both are 24 narrower than the box: 176 for a 200 wide one. Only the value
// label is returned, as the caption never changes here.
Ref<UiText> figureBox(Engine& e, SceneObject* parent, const char* name, const char* caption, Vec2 anchor, Vec2 pos,
                      Vec2 size) {
    UiBuilder ui{e};
    SceneObject& box = ui.image(parent, name, "stat_box", anchor, pos, size);
    ui.label(&box, "Caption", caption, textstyle::kStatCaption, {0.5f, 0}, {0, 24}, {size.x - 24, 26});
    auto& value = ui.label(&box, "Value", "0", textstyle::kStatValue, {0.5f, 1}, {0, -34}, {size.x - 24, 44});
    return &value;
}

}  // namespace

SceneObject& buildStatisticsPanel(Engine& e, SceneObject* parent) {
    UiBuilder ui{e};
    SceneObject& panel = ui.dialog(parent, "StatisticsScreen", "Statistics", {480, 770}, {0, 10});
    SceneObject& screen = *panel.parent();
    auto& stats = screen.add<StatisticsUI>();

    SceneObject& stars = ui.image(&panel, "StatStars", "stat_box", {0.5f, 0}, {0, 128}, {412, 92});
    ui.image(&stars, "Star", "star_full", {0, 0.5f}, {52, 0}, {62, 62});
    ui.label(&stars, "Caption", "Stars", textstyle::kStatCaption, {0, 0.5f}, {132, -16}, {110, 26});
    stats.values[StatisticsUI::Stars] =
        &ui.label(&stars, "Value", "0 / 900", textstyle::kStarsValue, {0, 0.5f}, {272, 8}, {280, 46});

    // Even entries go left, odd ones right, and the integer division gives the row: entry 3 stands
    // at x 106, y 236 + 1 * 108 = 344.
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const float x = i % 2 ? 106 : -106;
        const float y = 236 + float(i / 2) * 108;
        stats.values[kBoxes[i].figure] = figureBox(e, &panel, kBoxes[i].name, kBoxes[i].caption, {0.5f, 0}, {x, y}, kBoxSize);
    }

    // The instance is looked up at the click; with none, the dialog closes without the sound.
    ui.closeButton(panel, [] {
        if (WelcomeUI::instance) WelcomeUI::instance->PlayAudioClip();
    });
    screen.setActive(false);
    return screen;
}
