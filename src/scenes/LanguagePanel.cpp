/*
 * Builds the language dialog: one row for the device's own language and one for each entry of
 * Language::kChoices, all made by the same lambda. Refs and codes of the rows go into a shared
 * vector that each click handler holds. A click stores its code and then repaints the whole list
 * through markChoice, which reads the stored choice back instead of trusting the button pressed.
 */
#include "scenes/LanguagePanel.h"

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Language.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"
#include "shell/LanguageChoice.h"

using namespace engine;
using namespace palette;

namespace {

// Greens the button of the stored choice, the others plain.
void markChoice(Engine& e, const std::vector<std::pair<ObjectRef, std::string>>& rows) {
    const std::string current = LanguageChoice::stored(e);
    for (const auto& [ref, code] : rows)
        if (SceneObject* o = ref.get())
            if (auto* img = o->get<UiImage>()) img->image = code == current ? "button_wide_green" : "button_wide";
}

}  // namespace

SceneObject& buildLanguagePanel(Engine& e, SceneObject* parent) {
    UiBuilder ui{e};
    constexpr float rowH = 62, gap = 10, top = 100;
    // The extra one counts the device row. A row with its gap takes 72, so nine choices would give
    // 100 + 10 * 72 + 60 = 880.
    const float height = top + float(Language::kChoices.size() + 1) * (rowH + gap) + 60;
    SceneObject& panel = ui.dialog(parent, "LanguageSettings", "Language", {470, height}, {0, 0});
    SceneObject& screen = *panel.parent();
    // Shared ownership, because the handlers outlive this function and the first one must also see
    // the rows added after it.
    auto rows = std::make_shared<std::vector<std::pair<ObjectRef, std::string>>>();
    auto row = [&](const std::string& name, const std::string& caption, const std::string& code, int i) {
        SceneObject& b = ui.button(&panel, name, caption, "button_wide", {0.5f, 0},
                                   {0, top + rowH / 2 + float(i) * (rowH + gap)}, {380, rowH}, {});
        rows->push_back({b.ref(), code});
        b.get<UiButton>()->onClick = [&e, code, rows] {
            LanguageChoice::choose(e, code);
            markChoice(e, *rows);
        };
    };
    row("DeviceLanguage", "As on this device", "", 0);
    int i = 1;
    for (const Language::Choice& c : Language::kChoices) row(std::string("Language_") + c.code, c.name, c.code, i++);
    markChoice(e, *rows);
    ui.closeButton(panel);
    screen.setActive(false);
    return screen;
}
