#include "scenes/RulesPanel.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "flow/TutorialText.h"

using namespace engine;
using namespace palette;

SceneObject& buildRulesPanel(Engine& e, SceneObject* parent) {
    UiBuilder ui{e};
    SceneObject& panel = ui.dialog(parent, "RulesPanel", "Rules", {500, 790}, {0, -20});
    SceneObject& screen = *panel.parent();
    auto& rules = screen.add<TutorialText>();

    // Heights follow the length of each text; the longer two are whole paragraphs. The rows keep
    // inside the panel's inner frame, bullets and all.
    constexpr float kTop = 58, kGap = 6, kRowWidth = 404, kIndent = 24;
    constexpr float kHeights[5] = {50, 50, 72, 210, 170};
    float y = kTop;
    for (size_t i = 0; i < 5; ++i) {
        SceneObject& row = ui.area(&panel, "Rule" + std::to_string(i + 1), {0.5f, 0}, {0, y + kHeights[i] / 2},
                                   {kRowWidth, kHeights[i]});
        ui.image(&row, "Bullet", "page_dot_on", {0, 0}, {9, 14}, {18, 18});
        auto& t = ui.label(&row, "Text", "", textstyle::kRuleText, {0, 0.5f}, {kIndent + (kRowWidth - kIndent) / 2, 0},
                           {kRowWidth - kIndent, kHeights[i]});
        t.bold = false;
        t.margin = 2;
        t.hAlign = TextStyle::HAlign::Left;
        t.vAlign = TextStyle::VAlign::Top;  // the first line stands beside its bullet
        rules.tutorialText[i] = &t;
        y += kHeights[i] + kGap;
    }

    SceneObject& close = ui.button(&panel, "RulesCloseButton", "OK", "button_wide_green", {0.5f, 1}, {0, -107},
                                   {200, 76}, {});
    close.get<UiButton>()->cancel = true;  // the back key closes the page as this button does
    close.get<UiButton>()->onClick = [screenRef = screen.ref()] {
        if (auto* s = screenRef.get()) s->setActive(false);
    };
    screen.setActive(false);
    return screen;
}
