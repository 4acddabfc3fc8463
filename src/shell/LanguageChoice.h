#pragma once
// Which language the game shows: the player's choice from the menu's language panel, kept in the
// preferences (LANGUAGE_KEY, empty for "as on this device"), else the device's own. Headless runs
// that were given no choice stay English, so that they repeat alike on any machine.
#include <string>

namespace engine {
class Engine;
}

class LanguageChoice {
public:
    // At the start of a run: `followDevice` is false for headless runs.
    static void apply(engine::Engine& e, bool followDevice);
    // The player picked a language ("" for the device's): kept and shown from the next frame on.
    static void choose(engine::Engine& e, const std::string& code);
    // What the preferences hold: a language code, or "" for the device's.
    static std::string stored(engine::Engine& e);

private:
    static void use(engine::Engine& e, const std::string& code);
};
