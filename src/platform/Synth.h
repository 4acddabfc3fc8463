#pragma once
// Renders the game's sounds from the recipes in assets/sounds.toml, so no recorded files ship with it.
// A recipe mixes a few voices; each voice is an oscillator (sine, square, triangle, saw, noise) shaped by an
// ADSR envelope, with an optional pitch sweep, vibrato, one-pole low-pass (also swept) and a note sequence
// played at a tempo. Noise is seeded, so a recipe always renders to the same samples.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PcmClip.h"

namespace engine {

class Synth {
public:
    // Throws std::runtime_error for a name without a recipe, a missing recipe file or a malformed recipe.
    static PcmClip render(std::string_view name);
    static std::vector<std::string> names();  // sorted
    // Switches to another recipe file; it is read on the next render or names().
    static void setRecipeFile(const std::filesystem::path& path);
    static std::filesystem::path recipeFile();

private:
    static inline std::filesystem::path recipeFile_;
};

}  // namespace engine
