/*
 * Builds the skill presets and finds them by exact, lower-case name; the brace lists follow the
 * field order of AutoplaySkill, and fields left out keep their defaults.
 */
#include "play/AutoplaySkill.h"

AutoplaySkill AutoplaySkill::expert() { return {}; }

AutoplaySkill AutoplaySkill::casual() { return {"casual", 0.80f, 0.15f, 6, 6, 0.03f, 7, 0.35f, 0.10f}; }

AutoplaySkill AutoplaySkill::novice() { return {"novice", 1.20f, 0.20f, 5, 5, 0.05f, 5, 0.0f, 0.15f}; }

std::optional<AutoplaySkill> AutoplaySkill::named(std::string_view name) {
    if (name == "expert") return expert();
    if (name == "casual") return casual();
    if (name == "novice") return novice();
    return std::nullopt;
}
