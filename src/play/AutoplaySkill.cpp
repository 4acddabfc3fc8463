#include "play/AutoplaySkill.h"

AutoplaySkill AutoplaySkill::expert() { return {}; }

AutoplaySkill AutoplaySkill::casual() { return {"casual", 0.70f, 0.15f, 5, 5, 0.05f, 6, 0.40f}; }

AutoplaySkill AutoplaySkill::novice() { return {"novice", 1.30f, 0.25f, 4, 4, 0.12f, 4, 0.75f}; }

std::optional<AutoplaySkill> AutoplaySkill::named(std::string_view name) {
    if (name == "expert") return expert();
    if (name == "casual") return casual();
    if (name == "novice") return novice();
    return std::nullopt;
}
