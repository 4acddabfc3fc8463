#include "scenes/StatisticsPanel.h"

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/FrontEndUi.h"
#include "shell/StatisticsUI.h"
#include "shell/WelcomeUI.h"

using namespace engine;
using namespace frontui;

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

Ref<UiText> figureBox(Engine& e, SceneObject* parent, const char* name, const char* caption, Vec2 anchor, Vec2 pos,
                      Vec2 size) {
    SceneObject& box = picture(e, parent, name, "stat_box", anchor, pos, size);
    label(e, &box, "Caption", caption, textstyle::kStatCaption, {0.5f, 0}, {0, 24}, {size.x - 24, 26});
    auto& value = label(e, &box, "Value", "0", textstyle::kStatValue, {0.5f, 1}, {0, -34}, {size.x - 24, 44});
    return &value;
}

}  // namespace

SceneObject& buildStatisticsPanel(Engine& e, SceneObject* parent) {
    SceneObject& panel = dialog(e, parent, "StatisticsScreen", "Statistics", {480, 770}, {0, 10});
    SceneObject& screen = *panel.parent();
    auto& ui = screen.add<StatisticsUI>();

    SceneObject& stars = picture(e, &panel, "StatStars", "stat_box", {0.5f, 0}, {0, 128}, {412, 92});
    picture(e, &stars, "Star", "star_full", {0, 0.5f}, {52, 0}, {62, 62});
    label(e, &stars, "Caption", "Stars", textstyle::kStatCaption, {0, 0.5f}, {132, -16}, {110, 26});
    ui.values[StatisticsUI::Stars] =
        &label(e, &stars, "Value", "0 / 900", textstyle::kStarsValue, {0, 0.5f}, {272, 8}, {280, 46});

    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const float x = i % 2 ? 106 : -106;
        const float y = 236 + float(i / 2) * 108;
        ui.values[kBoxes[i].figure] = figureBox(e, &panel, kBoxes[i].name, kBoxes[i].caption, {0.5f, 0}, {x, y}, kBoxSize);
    }

    SceneObject& close = roundButton(e, &panel, "CloseButton", "icon_close", {1, 0}, {-20, 20}, 76, {}, "");
    close.get<UiButton>()->cancel = true;  // the back key closes the panel as this button does
    close.get<UiButton>()->onClick = [screenRef = screen.ref()] {
        if (WelcomeUI::instance) WelcomeUI::instance->PlayAudioClip();
        if (auto* s = screenRef.get()) s->setActive(false);
    };
    screen.setActive(false);
    return screen;
}
