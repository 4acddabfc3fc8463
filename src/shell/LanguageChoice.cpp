/*
 * Chooses the language of the texts from the stored code, else from the device or English. The
 * start-up call records in the engine's state whether the device is followed, and a later choice
 * with an empty code reads that record, so the start-up call has to come first.
 */
#include "shell/LanguageChoice.h"

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/storage/AssetFolder.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Language.h"

namespace {

// Whether "as on this device" means the device's language in this run (a window) or English.
struct FollowsDevice {
    bool yes = false;
};

}  // namespace

std::string LanguageChoice::stored(engine::Engine& e) {
    const std::string code = e.prefs().getString(PlayerInfo::LANGUAGE_KEY, "");
    // A stored code that is not among the choices counts as no choice, so it falls back like an
    // empty one.
    for (const auto& c : engine::Language::kChoices)
        if (code == c.code) return code;
    return {};
}

void LanguageChoice::use(engine::Engine& e, const std::string& code) {
    const std::string why = e.state<engine::Language>().use(code, engine::AssetFolder::path() / "locale");
    if (!why.empty()) engine::Log::warning("The texts stay in English: " + why);
}

void LanguageChoice::apply(engine::Engine& e, bool followDevice) {
    e.state<FollowsDevice>().yes = followDevice;
    const std::string code = stored(e);
    use(e, !code.empty() ? code : followDevice ? engine::Language::ofSystem() : "en");
}

void LanguageChoice::choose(engine::Engine& e, const std::string& code) {
    e.prefs().setString(PlayerInfo::LANGUAGE_KEY, code);
    // Written out at once, before the language is switched.
    e.prefs().flush();
    use(e, !code.empty() ? code : e.state<FollowsDevice>().yes ? engine::Language::ofSystem() : "en");
}
