/*
 * Lays out the level list: a panel with a title, a scroll view and a content object whose
 * GridLayout arranges the buttons. No level button is placed here; buttonTemplate makes the
 * pattern for one, and the Data behaviour on the panel receives it along with the object to fill,
 * the pictures and the grid's measures. Those measures are copied from the grid, so the grid has
 * to be set up first.
 */
#include "scenes/LevelListUi.h"

#include "levels/Data.h"
#include "shell/MapInf.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "ui/UiTextStyle.h"

using namespace engine;

namespace {

SceneObject& buttonTemplate(Engine& e, AudioSource& locked) {
    SceneObject& t = e.createTemplate("LevelButton");
    t.add<UiRect>(UiRect({0, 0}, {0, 0}, {90, 90}));
    t.add<UiImage>("level_open");
    auto& button = t.add<UiButton>();
    button.bind(t.ref(), "selectLevel");
    auto& click = t.add<AudioSource>();
    click.clip = "click";
    auto& info = t.add<MapInf>();
    info.buttonClickAudio = &click;
    // The locked sound is one source on the panel, outside the template, while the click source is
    // part of the button.
    info.lockedAudio = &locked;
    SceneObject& number = e.create("Number", &t);
    auto& r = number.add<UiRect>();
    r.stretch();
    // On a stretched rect the size is a difference from the parent's: the number's area is 22
    // lower than the button and sits 8 above its middle.
    r.size = {0, -22};
    r.position = {0, -8};
    auto& label = textstyle::kLevelNumber.addTo(number, "");
    info.levelText = &label;
    return t;
}

}  // namespace

void buildLevelList(Engine& e, SceneObject& parent) {
    UiBuilder ui{e};
    // Clear of the advert banner along the bottom of the screen.
    SceneObject& panel = ui.area(&parent, "LevelListPanel", {0.5f, 0.5f}, {0, 0}, {510, 760});
    panel.add<UiImage>("panel");
    auto& locked = panel.add<AudioSource>();
    locked.clip = "locked";

    // The title and the scrolled buttons keep inside the panel's inner frame.
    SceneObject& title = ui.area(&panel, "LevelListTitle", {0.5f, 0}, {0, 92}, {400, 64});
    textstyle::kLevelListTitle.addTo(title, "SELECT LEVEL");

    SceneObject& view = ui.area(&panel, "LevelScroll", {0.5f, 0}, {0, 410}, {420, 556});
    view.get<UiRect>()->pivot = {0.5f, 0.5f};
    auto& scroll = view.add<ScrollArea>();

    // As wide as the view, growing downwards from its top edge with the rows.
    SceneObject& content = ui.area(&view, "LevelContent", {0, 0}, {0, 0}, {0, 0});
    auto& cr = *content.get<UiRect>();
    cr.anchorMax = {1, 0};
    cr.pivot = {0.5f, 0};
    scroll.content = content.ref();
    auto& grid = content.add<GridLayout>();
    // Five cells of 76 and four gaps of 8 take 412 of the view's 420 units, so a sixth column
    // would not fit.
    grid.columns = 5;
    grid.cellSize = {76, 76};
    grid.spacing = {8, 26};

    auto& data = panel.add<Data>();
    data.MapStar = {"level_locked", "level_open", "level_star1", "level_star2", "level_star3"};
    data.buttonTemplate = buttonTemplate(e, locked).ref();
    data.buttonParent_Content = content.ref();
    data.no_of_button_in_row = float(grid.columns);
    data.buttonHeight_Y = int32_t(grid.cellSize.y);
    data.buttonDistance_Y = int32_t(grid.spacing.y);
}
