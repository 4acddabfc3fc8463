/*
 * The preset skills are filled by position, so the numbers must keep the field order of
 * AutoplaySkill; expert is simply the struct's default values.
 */
#include "play/AutoplaySkill.h"

AutoplaySkill AutoplaySkill::expert() { return {}; }

AutoplaySkill AutoplaySkill::casual() { return {"casual", 0.60f, 0.15f, 6, 5, 0.05f, 7, 0.35f}; }

AutoplaySkill AutoplaySkill::novice() { return {"novice", 1.00f, 0.22f, 5, 4, 0.10f, 5, 0.60f}; }

std::optional<AutoplaySkill> AutoplaySkill::named(std::string_view name) {
    if (name == "expert") return expert();
    if (name == "casual") return casual();
    if (name == "novice") return novice();
    return std::nullopt;
}
