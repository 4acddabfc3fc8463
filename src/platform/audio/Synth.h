#pragma once
// Renders the game's sounds from the recipes in assets/sounds.toml, so no recorded files ship with it.
// A recipe mixes a few voices; each voice is a band-limited oscillator (sine, square/pulse, triangle, saw) or
// noise, shaped by an ADSR envelope, with an optional pitch sweep, vibrato, detuned twin, low-pass (one to
// four poles, also swept), high-pass, echo, a place between the speakers (pan: a recipe with a
// panned voice renders in stereo) and a note sequence played at a tempo. Music is written as scores
// (the files the recipe file lists under `scores`): instruments, sections of bars and the form that orders
// them. Noise is seeded, so a recipe always renders to the same samples.
//
// Safe to call from several threads at once: the recipe files are read under a lock, rendering runs without.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/PcmClip.h"

namespace engine {

class Synth {
public:
    // `pitch` multiplies every frequency of the recipe (2 is an octave up); lengths stay as written.
    // Throws std::runtime_error for a name without a recipe, a missing recipe file or a malformed recipe.
    static PcmClip render(std::string_view name, double pitch = 1.0);
    // The same samples made as they play (PcmClip::source): a few seconds held instead of the clip.
    // A looped recipe has what sounds past its end made here, as render() would, and kept.
    static PcmClip stream(std::string_view name, double pitch = 1.0);
    // Music streamed, anything else rendered: what a game keeps of each sound.
    static PcmClip load(std::string_view name, double pitch = 1.0);
    // The length render() gives, in seconds, worked out from the recipe alone; throws as render() does.
    static float length(std::string_view name);
    static std::vector<std::string> names();  // sorted, scores included
    // Switches to another recipe file; it is read on the next render or names().
    static void setRecipeFile(const std::filesystem::path& path);
    static std::filesystem::path recipeFile();
};

}  // namespace engine
