#include "platform/audio/Synth.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <toml++/toml.h>

#include "platform/storage/AssetFolder.h"

namespace engine {
namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
    double start = 0;  // seconds from the voice's start
    double gate = 0;   // how long the key is held; the release follows
    double freq = 0;
    double gain = 1;
};

struct Voice {
    Wave wave = Wave::Sine;
    double gain = 1, attack = 0.005, decay = 0.1, sustain = 0, release = 0.05;
    double sweepRatio = 1, sweepTime = 0;  // pitch glides to freq * ratio over sweepTime (0 = the gate)
    double duty = 0.5, vibratoRate = 0, vibratoDepth = 0;
    double detune = 0;  // cents between the two halves of a detuned pair; 0 plays one oscillator
    double lowpass = 0, lowpassEnd = 0, highpass = 0;
    int poles = 1;
    double echoTime = 0, echoFeedback = 0, echoMix = 0;
    double start = 0;
    double pan = 0;  // -1 left .. 1 right
    uint32_t seed = 1;
    std::vector<Note> notes;
    double span = 0;  // a sequence's length with its rests, what one round of a loop lasts
};

struct Recipe {
    std::string name;
    double length = 0;  // 0: until the last tail has died away
    double gain = 1;
    bool loop = false, music = false, duck = false;
    std::vector<Voice> voices;
};

[[noreturn]] void fail(const std::string& sound, const std::string& what) {
    throw std::runtime_error("sound \"" + sound + "\": " + what);
}

uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h ? h : 1;
}

// "A4" is 440 Hz; sharps with '#', flats with 'b'.
std::optional<double> noteFrequency(std::string_view n) {
    static constexpr std::array<int, 7> semis{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (n.size() < 2) return std::nullopt;
    char letter = char(std::toupper(static_cast<unsigned char>(n[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semi = semis[size_t(letter - 'A')];
    size_t i = 1;
    if (n[i] == '#') { ++semi; ++i; }
    else if (n[i] == 'b') { --semi; ++i; }
    if (i >= n.size()) return std::nullopt;
    int octave = 0;
    bool negative = false;
    if (n[i] == '-') { negative = true; ++i; }
    if (i >= n.size()) return std::nullopt;
    for (; i < n.size(); ++i) {
        if (n[i] < '0' || n[i] > '9') return std::nullopt;
        octave = octave * 10 + (n[i] - '0');
    }
    if (negative) octave = -octave;
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double number(const toml::table& t, std::string_view key, double fallback) {
    if (auto v = t[key].value<double>()) return *v;
    return fallback;
}

Wave parseWave(const std::string& sound, std::string_view w) {
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    fail(sound, "unknown wave \"" + std::string(w) + "\"");
}

// One note token: a note name, "C4+E4" for a chord, "-" or "." for a rest, "x" (or a softer "o") for the
// instrument's own note; ":2" after it gives its length in beats. Adds the notes at time t; returns beats.
double parseToken(const std::string& sound, std::string_view token, double defaultBeats, double beat,
                  double legato, double transpose, std::optional<double> ownNote, double t, Voice& voice) {
    std::string_view s = token;
    double beats = defaultBeats;
    if (auto colon = s.find(':'); colon != std::string_view::npos) {
        std::string len(s.substr(colon + 1));
        size_t used = 0;
        try {
            beats = std::stod(len, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != len.size() || !(beats > 0)) fail(sound, "bad note length in \"" + std::string(token) + "\"");
        s = s.substr(0, colon);
    }
    const double dur = beats * beat;
    if (s == "-" || s == ".") return beats;
    if (s == "x" || s == "o") {
        if (!ownNote) fail(sound, "\"" + std::string(s) + "\" needs the instrument's note");
        voice.notes.push_back({t, dur * legato, *ownNote * transpose, s == "x" ? 1.0 : 0.45});
        return beats;
    }
    size_t from = 0;
    while (from <= s.size()) {
        size_t plus = s.find('+', from);
        std::string_view one = s.substr(from, plus == std::string_view::npos ? s.npos : plus - from);
        auto f = noteFrequency(one);
        if (!f) fail(sound, "bad note \"" + std::string(one) + "\"");
        voice.notes.push_back({t, dur * legato, *f * transpose, 1.0});
        if (plus == std::string_view::npos) break;
        from = plus + 1;
    }
    return beats;
}

// A sequence: note names with an optional length in beats ("E5:2"), "-" for a rest, "C4+E4+G4" for a chord.
void parseSequence(const std::string& sound, const toml::table& v, double tempo, Voice& voice) {
    const toml::array* seq = v["notes"].as_array();
    double beat = 60.0 / number(v, "tempo", tempo);
    double step = number(v, "beat", 1.0);
    double legato = number(v, "legato", 0.9);
    int repeat = int(number(v, "repeat", 1));
    double transpose = std::pow(2.0, number(v, "transpose", 0) / 12.0);
    double t = 0;
    for (int r = 0; r < repeat; ++r) {
        for (const auto& item : *seq) {
            auto text = item.value<std::string>();
            if (!text) fail(sound, "notes must be strings");
            t += parseToken(sound, *text, step, beat, legato, transpose, std::nullopt, t, voice) * beat;
        }
    }
    voice.span = t;
}

double sequenceEnd(const Voice& v) {
    double end = 0;
    for (const Note& n : v.notes) end = std::max(end, n.start + n.gate);
    return end;
}

// How long the repeats of a voice's echo stay audible (above -60 dB).
double echoTail(const Voice& v) {
    if (v.echoTime <= 0 || v.echoMix <= 0) return 0;
    double fb = std::clamp(v.echoFeedback, 0.0, 0.95);
    double repeats = fb > 0.01 ? std::ceil(std::log(1e-3) / std::log(fb)) : 1.0;
    return std::min(v.echoTime * repeats, 6.0);
}

// At namespace scope, so that a render still running while the process exits finds it in place.
const std::vector<std::string_view> voiceKeyList{
        "wave", "gain", "attack", "decay", "sustain", "release", "freq", "note", "freq_end", "sweep",
        "sweep_time", "duration", "duty", "vibrato_rate", "vibrato_depth", "lowpass", "lowpass_end", "poles",
        "highpass", "detune", "echo", "echo_feedback", "echo_mix", "start", "seed", "notes", "tempo", "beat",
        "legato", "repeat", "transpose", "pan"};

const std::vector<std::string_view>& voiceKeys() { return voiceKeyList; }

// The settings every voice and instrument shares: wave, envelope, pitch movement, filters and echo.
Voice parseVoiceSettings(const std::string& sound, const toml::table& v, uint32_t seed) {
    for (const auto& [key, _] : v)
        if (std::find(voiceKeys().begin(), voiceKeys().end(), key.str()) == voiceKeys().end())
            fail(sound, "unknown voice setting \"" + std::string(key.str()) + "\"");
    Voice voice;
    voice.wave = parseWave(sound, v["wave"].value_or(std::string("sine")));
    voice.gain = number(v, "gain", 1);
    voice.attack = number(v, "attack", 0.005);
    voice.decay = number(v, "decay", 0.1);
    voice.sustain = number(v, "sustain", 0);
    voice.release = number(v, "release", 0.05);
    voice.duty = number(v, "duty", 0.5);
    voice.vibratoRate = number(v, "vibrato_rate", 0);
    voice.vibratoDepth = number(v, "vibrato_depth", 0);
    voice.detune = number(v, "detune", 0);
    voice.lowpass = number(v, "lowpass", 0);
    voice.lowpassEnd = number(v, "lowpass_end", voice.lowpass);
    voice.poles = int(number(v, "poles", 1));
    voice.highpass = number(v, "highpass", 0);
    voice.echoTime = number(v, "echo", 0);
    voice.echoFeedback = number(v, "echo_feedback", 0.3);
    voice.echoMix = number(v, "echo_mix", voice.echoTime > 0 ? 0.3 : 0);
    voice.start = number(v, "start", 0);
    voice.pan = number(v, "pan", 0);
    voice.sweepTime = number(v, "sweep_time", 0);
    voice.seed = v["seed"].value<int64_t>() ? uint32_t(*v["seed"].value<int64_t>()) : seed;
    if (voice.seed == 0) voice.seed = 1;
    if (auto semis = v["sweep"].value<double>()) voice.sweepRatio = std::pow(2.0, *semis / 12.0);
    if (voice.attack < 0 || voice.decay < 0 || voice.release < 0 || voice.sweepRatio <= 0)
        fail(sound, "times must not be negative and sweeps must stay above 0 Hz");
    if (voice.poles < 1 || voice.poles > 4) fail(sound, "poles must be 1 to 4");
    if (voice.duty <= 0 || voice.duty >= 1) fail(sound, "duty must lie between 0 and 1");
    if (voice.echoTime < 0 || voice.echoFeedback < 0 || voice.echoFeedback > 0.95)
        fail(sound, "echo must not be negative and its feedback at most 0.95");
    if (voice.pan < -1 || voice.pan > 1) fail(sound, "pan must lie between -1 and 1");
    return voice;
}

Recipe parseRecipe(const toml::table& t, std::string_view name) {
    Recipe r;
    r.name = std::string(name);
    r.length = number(t, "length", 0);
    r.gain = number(t, "gain", 1);
    r.loop = t["loop"].value_or(false);
    r.duck = t["duck"].value_or(false);
    double tempo = number(t, "tempo", 120);
    uint32_t seed = t["seed"].value<int64_t>() ? uint32_t(*t["seed"].value<int64_t>()) : fnv1a(name);
    int index = 0;
    for (const auto& node : *t["voice"].as_array()) {
        const toml::table* v = node.as_table();
        if (!v) fail(r.name, "every voice must be a table");
        Voice voice = parseVoiceSettings(r.name, *v, seed + 7919u * uint32_t(++index));
        if ((*v)["notes"].as_array()) {
            parseSequence(r.name, *v, tempo, voice);
        } else {
            double freq = number(*v, "freq", 0);
            if (auto n = (*v)["note"].value<std::string>()) {
                auto f = noteFrequency(*n);
                if (!f) fail(r.name, "bad note \"" + *n + "\"");
                freq = *f;
            }
            if (freq <= 0 && voice.wave != Wave::Noise) fail(r.name, "a voice needs freq, note or notes");
            voice.notes.push_back({0, number(*v, "duration", voice.attack + voice.decay), freq, 1.0});
            if (auto end = (*v)["freq_end"].value<double>(); end && freq > 0) voice.sweepRatio = *end / freq;
            if (auto semis = (*v)["sweep"].value<double>()) voice.sweepRatio = std::pow(2.0, *semis / 12.0);
        }
        r.voices.push_back(std::move(voice));
    }
    if (r.voices.empty()) fail(r.name, "has no voices");
    if (r.loop && r.length <= 0) {
        for (const Voice& v : r.voices) r.length = std::max(r.length, v.start + v.span);
    }
    return r;
}

std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string tok; in >> tok;) out.push_back(tok);
    return out;
}

// A score: [name.instrument.X] voice settings, [name.section.Y] one line of notes per instrument (bar lines
// "|" are checked against the meter, "%" repeats the bar before), and `form`, the order the sections play in.
// Always music, always looped.
Recipe parseScore(const toml::table& t, std::string_view name) {
    Recipe r;
    r.name = std::string(name);
    r.gain = number(t, "gain", 1);
    r.loop = r.music = true;
    const double beat = 60.0 / number(t, "tempo", 120);
    const double meter = number(t, "meter", 4);
    const toml::table* instruments = t["instrument"].as_table();
    const toml::table* sections = t["section"].as_table();
    if (!instruments || instruments->empty()) fail(r.name, "a score needs instruments");
    if (!sections) fail(r.name, "a score needs sections");
    const uint32_t seed = fnv1a(name);

    std::vector<std::string> names;
    std::vector<std::optional<double>> ownNote;
    std::vector<double> legato, defaultBeats, transpose;
    int index = 0;
    for (const auto& [key, node] : *instruments) {
        const toml::table* v = node.as_table();
        if (!v) fail(r.name, "instrument \"" + std::string(key.str()) + "\" must be a table");
        if ((*v)["notes"] || (*v)["repeat"]) fail(r.name, "an instrument's notes belong in the sections");
        r.voices.push_back(parseVoiceSettings(r.name, *v, seed + 7919u * uint32_t(++index)));
        names.emplace_back(key.str());
        ownNote.push_back(std::nullopt);
        if (auto n = (*v)["note"].value<std::string>()) {
            ownNote.back() = noteFrequency(*n);
            if (!ownNote.back()) fail(r.name, "bad note \"" + *n + "\"");
        }
        else if (r.voices.back().wave == Wave::Noise) ownNote.back() = 0.0;  // plain noise needs no pitch
        legato.push_back(number(*v, "legato", 0.9));
        defaultBeats.push_back(number(*v, "beat", 1.0));
        transpose.push_back(std::pow(2.0, number(*v, "transpose", 0) / 12.0));
    }

    const toml::array* form = t["form"].as_array();
    if (!form || form->empty()) fail(r.name, "a score needs a form");
    double at = 0;  // seconds
    for (const auto& item : *form) {
        auto sectionName = item.value<std::string>();
        if (!sectionName) fail(r.name, "the form lists section names");
        const toml::table* section = (*sections)[*sectionName].as_table();
        if (!section) fail(r.name, "no section \"" + *sectionName + "\"");
        double sectionBeats = -1;
        for (const auto& [key, node] : *section) {
            const std::string where = "section \"" + *sectionName + "\", " + std::string(key.str());
            auto found = std::find(names.begin(), names.end(), key.str());
            if (found == names.end()) fail(r.name, where + ": no such instrument");
            auto line = node.value<std::string>();
            if (!line) fail(r.name, where + ": notes are one string");
            size_t i = size_t(found - names.begin());
            double beats = 0, barStart = 0;
            int bar = 1;
            std::vector<std::string> lastBar, thisBar;
            auto play = [&](const std::string& tok) {
                beats += parseToken(r.name, tok, defaultBeats[i], beat, legato[i], transpose[i], ownNote[i],
                                    at + beats * beat, r.voices[i]);
                thisBar.push_back(tok);
            };
            for (const std::string& tok : tokens(*line)) {
                if (tok == "|") {
                    if (std::fabs(beats - barStart - meter) > 1e-6)
                        fail(r.name, where + ": bar " + std::to_string(bar) + " holds " +
                                         std::to_string(beats - barStart) + " beats");
                    barStart = beats;
                    ++bar;
                    lastBar = std::move(thisBar);
                    thisBar.clear();
                } else if (tok == "%") {  // the bar-repeat sign: the previous bar once more
                    if (lastBar.empty() || !thisBar.empty()) fail(r.name, where + ": \"%\" must follow a bar line");
                    for (const std::string& t : lastBar) play(t);
                } else {
                    play(tok);
                }
            }
            if (sectionBeats >= 0 && std::fabs(beats - sectionBeats) > 1e-6)
                fail(r.name, where + ": " + std::to_string(beats) + " beats where the other parts have " +
                                 std::to_string(sectionBeats));
            sectionBeats = beats;
        }
        if (sectionBeats <= 0) fail(r.name, "section \"" + *sectionName + "\" is empty");
        at += sectionBeats * beat;
    }
    r.length = at;
    for (Voice& v : r.voices) v.span = at;
    return r;
}

// ADSR stepped one sample at a time: the decay is exponential, the release falls on a square curve.
class Envelope {
public:
    Envelope(const Voice& v, double gate, int rate)
        : sustain_(v.sustain), gateSamples_(size_t(gate * rate)), attackStep_(v.attack > 0 ? 1.0 / (v.attack * rate) : 1.0),
          decayKeep_(v.decay > 0 ? std::exp(-5.0 / (v.decay * rate)) : 0.0),
          releaseStep_(v.release > 0 ? 1.0 / (v.release * rate) : 1.0) {}

    double next() {
        double out;
        if (i_ < gateSamples_) {
            if (attacking_) {
                level_ += attackStep_;
                if (level_ >= 1.0) { level_ = 1.0; attacking_ = false; }
                out = level_;
            } else {
                excess_ = excess_ * decayKeep_;
                level_ = sustain_ + (1.0 - sustain_) * excess_;
                out = level_;
            }
        } else {
            double u = double(i_ - gateSamples_) * releaseStep_;
            out = u >= 1.0 ? 0.0 : level_ * (1 - u) * (1 - u);
        }
        ++i_;
        return out;
    }

private:
    double sustain_;
    size_t gateSamples_;
    double attackStep_, decayKeep_, releaseStep_;
    size_t i_ = 0;
    bool attacking_ = true;
    double level_ = 0, excess_ = 1;
};

// One period of a sine, read with linear interpolation: much cheaper than std::sin per sample.
class SineTable {
public:
    SineTable() {
        for (size_t i = 0; i <= kSize; ++i) table_[i] = std::sin(2 * std::numbers::pi * double(i) / kSize);
    }
    double at(double phase) const {  // phase in [0, 1)
        double x = phase * kSize;
        size_t i = size_t(x);
        double f = x - double(i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    static constexpr size_t kSize = 4096;
    std::array<double, kSize + 1> table_{};
};

// Saw and triangle summed from their harmonics, one table per harmonic count. An oscillator reads the table
// whose highest harmonic stays below the Nyquist frequency, so no harmonic folds back as an alias. A pulse
// of any duty is the difference of two saws.
class WaveTables {
public:
    static constexpr size_t kSize = 2048;

    WaveTables() {
        for (int k = 1; k <= 32; ++k) levels_.push_back(k);
        for (int k : {36, 40, 44, 48, 56, 64, 72, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512})
            levels_.push_back(k);
        std::vector<double> sine(kSize);
        for (size_t j = 0; j < kSize; ++j) sine[j] = std::sin(2 * std::numbers::pi * double(j) / kSize);
        std::vector<double> saw(kSize, 0.0), tri(kSize, 0.0);
        int done = 0;
        bool triMoved = false;
        for (int level : levels_) {
            for (int k = done + 1; k <= level; ++k) {
                // saw 2φ-1 = -(2/π) Σ sin(2πkφ)/k; triangle = -(8/π²) Σ_odd cos(2πkφ)/k²
                const double a = -2.0 / (std::numbers::pi * k);
                const double b = (k % 2 && k < 128) ? -8.0 / (std::numbers::pi * std::numbers::pi * k * k) : 0.0;
                for (size_t j = 0; j < kSize; ++j) {
                    saw[j] += a * sine[(size_t(k) * j) % kSize];
                    if (b != 0) tri[j] += b * sine[(size_t(k) * j + kSize / 4) % kSize];
                }
                triMoved = triMoved || b != 0;
            }
            done = level;
            kept_.push_back(table(saw));
            saw_.push_back(kept_.back().data());
            // The triangle has odd harmonics only, and none past the 127th: most levels add nothing
            // to it and read the table before.
            if (triMoved) {
                kept_.push_back(table(tri));
                tri_.push_back(kept_.back().data());
            } else {
                tri_.push_back(tri_.back());
            }
            triMoved = false;
        }
    }

    // The table for a note whose harmonics must stay below `limit` Hz; null when even the fundamental does not.
    const float* saw(double freq, double limit) const { return pick(saw_, freq, limit); }
    const float* triangle(double freq, double limit) const { return pick(tri_, freq, limit); }

    static double at(const float* t, double phase) {  // phase in [0, 1)
        double x = phase * kSize;
        size_t i = size_t(x);
        double f = x - double(i);
        return t[i] + (t[i + 1] - t[i]) * f;
    }

private:
    // The samples and the first once more at the end, so reading between the last two needs no wrap; made
    // at that size, not grown to it (a grown vector holds twice the room).
    static std::vector<float> table(const std::vector<double>& wave) {
        std::vector<float> t;
        t.reserve(wave.size() + 1);
        t.assign(wave.begin(), wave.end());
        t.push_back(t[0]);
        return t;
    }

    const float* pick(const std::vector<const float*>& tables, double freq, double limit) const {
        double most = freq > 0 ? limit / freq : 1e9;
        if (most < 1) return nullptr;
        auto it = std::upper_bound(levels_.begin(), levels_.end(), int(std::min(most, 1e6)));
        return tables[size_t(it - levels_.begin()) - 1];
    }

    std::vector<int> levels_;
    std::vector<std::vector<float>> kept_;  // every table once
    std::vector<const float*> saw_, tri_;   // per level
};

struct Noise {
    uint32_t state;
    double next() {  // xorshift32, mapped to -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Built on first use, but held at namespace scope so that they outlive any render still running at exit.
std::once_flag tablesBuilt;
std::optional<SineTable> sineTable;
std::optional<WaveTables> waveTables;

// The low-pass, high-pass and echo of a voice, run over its samples one at a time in order, so a voice that
// sounds through a whole theme needs no buffer as long as the theme.
class VoiceEffects {
public:
    // `length`: the samples the voice covers, over which the low-pass glides to its end cut-off.
    VoiceEffects(const Voice& v, int rate, size_t length) : v_(v), rate_(rate) {
        if (v.lowpass > 0) {
            const double ratio = v.lowpassEnd > 0 ? v.lowpassEnd / v.lowpass : 1.0;
            step_ = std::pow(ratio, 32.0 / double(std::max<size_t>(length, 1)));
            fc_ = v.lowpass;
        }
        if (v.highpass > 0) highA_ = std::exp(-kTwoPi * std::min(v.highpass, 0.45 * rate) / rate);
        if (v.echoMix > 0 && v.echoTime > 0) {
            delay_ = std::max<size_t>(1, size_t(std::llround(v.echoTime * rate)));
            dry_.assign(delay_, 0.0);
            wet_.assign(delay_, 0.0);
        }
    }

    // Runs `n` samples through, in place. The state is held in locals for the stretch, so the loop does
    // not load and store it again for every sample.
    void run(double* x, size_t n) {
        // the poles unrolled: each one's state a register of its own
        switch (v_.lowpass > 0 ? v_.poles : 0) {
            case 0: return runWith<0>(x, n);
            case 1: return runWith<1>(x, n);
            case 2: return runWith<2>(x, n);
            case 3: return runWith<3>(x, n);
            default: return runWith<4>(x, n);
        }
    }

private:
    template <int poles>
    void runWith(double* x, size_t n) {
        const bool low = poles > 0, high = v_.highpass > 0;
        const double feedback = v_.echoFeedback, echoMix = v_.echoMix, highA = highA_, step = step_;
        const int rate = rate_;
        const size_t delay = delay_;
        double* dry = dry_.data();
        double* wetRing = wet_.data();
        size_t i = i_, ring = ring_;
        double fc = fc_, lowA = lowA_, highIn = highIn_, highY = highY_;
        std::array<double, 4> y = y_;
        for (size_t k = 0; k < n; ++k) {
            double s = x[k];
            if (low) {
                // the cut-off glides exponentially; its coefficient is refreshed every 32 samples
                if (i % 32 == 0) {
                    lowA = 1 - std::exp(-kTwoPi * std::min(fc, 0.45 * rate) / rate);
                    fc *= step;
                }
                for (int p = 0; p < poles; ++p) {
                    y[size_t(p)] += lowA * (s - y[size_t(p)]);
                    s = y[size_t(p)];
                }
            }
            if (high) {
                highY = highA * (highY + s - highIn);
                highIn = s;
                s = highY;
            }
            if (delay > 0) {
                // rings of the last `delay` dry and wet samples: the echo repeats what was heard, fed back
                const double wet = i >= delay ? dry[ring] + feedback * wetRing[ring] : 0.0;
                dry[ring] = s;
                wetRing[ring] = wet;
                s += echoMix * wet;
                if (++ring == delay) ring = 0;  // i % delay, without a division a sample
            }
            ++i;
            x[k] = s;
        }
        i_ = i, ring_ = ring;
        fc_ = fc, lowA_ = lowA, highIn_ = highIn, highY_ = highY;
        y_ = y;
    }

public:
private:
    static constexpr double kTwoPi = 2 * std::numbers::pi;
    const Voice& v_;
    int rate_;
    size_t i_ = 0;
    double fc_ = 0, step_ = 1, lowA_ = 0;
    std::array<double, 4> y_{};
    double highA_ = 0, highIn_ = 0, highY_ = 0;
    size_t delay_ = 0, ring_ = 0;
    std::vector<double> dry_, wet_;
};

// One voice rendered a stretch at a time. Its notes are drawn in order into a window of its own, and a sample
// is passed on (through the effects of a filtered or echoing voice) once no later note can reach it, so the
// window holds a note or two rather than the whole voice.
class VoiceStream {
public:
    // `total`: the samples of the whole render; the voice is cut off there.
    VoiceStream(const Voice& v, int rate, double pitch, size_t total)
        : v_(v), rate_(rate), pitch_(pitch), limit_(0.48 * rate), noise_{v.seed} {
        std::call_once(tablesBuilt, [] {
            sineTable.emplace();
            waveTables.emplace();
        });
        begin_ = total;
        for (const Note& n : v.notes) {
            begin_ = std::min(begin_, size_t(std::llround((v.start + n.start) * rate)));
            end_ = std::max(end_, size_t(std::llround((v.start + n.start) * rate)) + size_t(std::ceil((n.gate + v.release) * rate)));
        }
        if (begin_ >= total) {
            begin_ = end_ = 0;  // nothing of it falls inside the render
            next_ = v.notes.size();
            return;
        }
        own_ = v.lowpass > 0 || v.highpass > 0 || v.echoMix > 0;
        // a little room for the filters to ring out and the echo's tail
        end_ = std::min(total, end_ + (own_ ? size_t(rate / 10) + size_t(echoTail(v) * rate) : 0));
        if (own_) effects_.emplace(v, rate, end_ - begin_);
        base_ = done_ = begin_;
        laterStart_.assign(v.notes.size() + 1, std::numeric_limits<size_t>::max());
        for (size_t k = v.notes.size(); k-- > 0;)
            laterStart_[k] = std::min(laterStart_[k + 1], size_t(std::llround((v.start + v.notes[k].start) * rate)));
        copies_ = v.detune != 0 && v.wave != Wave::Noise ? 2 : 1;
        spread_[0] = copies_ == 2 ? std::exp2(-v.detune / 2400.0) : 1.0;
        spread_[1] = std::exp2(v.detune / 2400.0);
    }

    // Adds the voice's samples up to `upTo` into `out`, whose first frame is sample `offset`; the samples
    // before the ones handed out last time are not given again. A stereo `out` is interleaved and gets the
    // voice at its pan.
    void addTo(double* out, size_t offset, size_t upTo, int channels) {
        while (next_ < v_.notes.size() && laterStart_[next_] < upTo) startNote(next_++);
        // The notes sounding add their samples up to `upTo` in the order they began: each sample is
        // the same sum as when a note was drawn whole and the next added onto it.
        for (Sounding& s : sounding_) make(s, upTo);
        std::erase_if(sounding_, [](const Sounding& s) { return s.i >= s.count; });
        const double left = 1 - v_.pan, right = 1 + v_.pan, gain = v_.gain;
        upTo = std::min(upTo, end_);
        // A stretch at a time: the window's samples (silence past its end) through the effects, then added.
        constexpr size_t kStretch = 256;
        double x[kStretch];
        while (done_ < upTo) {
            const size_t n = std::min(kStretch, upTo - done_);
            for (size_t k = 0; k < n; ++k) {
                const size_t at = done_ + k - base_;
                x[k] = at < window_.size() ? window_[at] : 0.0;
            }
            if (own_) {
                effects_->run(x, n);
                for (size_t k = 0; k < n; ++k) x[k] = x[k] * gain;
            }
            double* o = out + (done_ - offset) * size_t(channels);
            if (channels == 1) {
                for (size_t k = 0; k < n; ++k) o[k] += x[k];
            } else {
                for (size_t k = 0; k < n; ++k) {
                    o[2 * k] += x[k] * left;
                    o[2 * k + 1] += x[k] * right;
                }
            }
            done_ += n;
        }
        const size_t drop = std::min(done_ - base_, window_.size());
        if (drop == window_.size()) {
            window_.clear();
            base_ = done_;
        } else if (drop > window_.size() / 2) {
            window_.erase(window_.begin(), window_.begin() + std::ptrdiff_t(drop));
            base_ += drop;
        }
    }

private:
    // A note under way: where it starts, how many samples it has and the next one to make, and what
    // its oscillators, envelope and glides have come to.
    struct Sounding {
        size_t first = 0, count = 0, i = 0;
        Envelope env;
        double noteGain = 0;
        size_t sweepSamples = 1;
        double sweepStep = 1, sweepAhead = 1;
        double vibratoStep = 0, vibratoPhase = 0, vibrato = 1;
        double f = 0, held = 0, holdPhase = 1;
        double phase[2] = {0, 0};
        const float* table = nullptr;
    };

    void startNote(size_t k) {
        const Voice& v = v_;
        const int rate = rate_;
        const Note& n = v.notes[k];
        const size_t first = size_t(std::llround((v.start + n.start) * rate));
        if (first >= end_) return;
        Sounding s{.first = first,
                   .count = std::min(size_t(std::ceil((n.gate + v.release) * rate)), end_ - first),
                   .env = Envelope(v, n.gate, rate)};
        const double gain = own_ ? 1.0 : v.gain;
        s.noteGain = gain * n.gain;
        s.sweepSamples = size_t(std::max((v.sweepTime > 0 ? v.sweepTime : n.gate) * rate, 1.0));
        s.sweepStep = std::pow(v.sweepRatio, 1.0 / double(s.sweepSamples));
        s.sweepAhead = std::max(1.0, std::pow(s.sweepStep, 16.0));  // how far 16 samples can glide up
        // vibrato and the choice of wave table change slowly: both are refreshed every 16 samples
        s.vibratoStep = 16.0 * v.vibratoRate / rate;
        s.f = n.freq * pitch_;
        // A detuned voice plays two oscillators a few cents apart, the second from a seeded phase.
        s.phase[1] = copies_ == 2 ? double(noise_.next() * 0.5 + 0.5) : 0.0;
        if (v.wave == Wave::Noise) {
            // Its notes take turns at the one generator: each is made whole as it begins, so they
            // draw from it in the same order however the voice is read.
            make(s, std::numeric_limits<size_t>::max());
            return;
        }
        // The others are made a stretch at a time: the window holds a stretch, not a held chord.
        sounding_.push_back(s);
    }

    // Makes the note's samples before `upTo` into the window.
    void make(Sounding& s, size_t upTo) {
        switch (v_.wave) {
            case Wave::Sine: return makeAs<Wave::Sine>(s, upTo);
            case Wave::Square: return makeAs<Wave::Square>(s, upTo);
            case Wave::Triangle: return makeAs<Wave::Triangle>(s, upTo);
            case Wave::Saw: return makeAs<Wave::Saw>(s, upTo);
            case Wave::Noise: return makeAs<Wave::Noise>(s, upTo);
        }
    }

    // One loop per wave, with everything it reads in locals: the window is written through a pointer the
    // compiler cannot tell apart from the voice's settings or the note's state, which it would otherwise
    // load and store again every sample.
    template <Wave W>
    void makeAs(Sounding& s, size_t upTo) {
        const Voice& v = v_;
        const size_t to = std::min(s.count, upTo > s.first ? upTo - s.first : 0);
        if (s.i >= to) return;
        if (window_.size() < s.first + to - base_) window_.resize(s.first + to - base_, 0.0);
        // Its samples from s.i on; those before may have been handed out and dropped.
        double* out = window_.data() + (s.first + s.i - base_);
        const SineTable& sine = *sineTable;
        const WaveTables& tables = *waveTables;
        const int copies = copies_;
        const double* spread = spread_;
        const double copyGain = copies == 2 ? 0.6 : 1.0;
        Noise noise = noise_;
        const double vibratoDepth = v.vibratoDepth, duty = v.duty;
        const double vibratoMax = std::exp2(std::fabs(v.vibratoDepth) / 12.0);
        const double limit = limit_;
        const size_t sweepSamples = s.sweepSamples;
        const double sweepStep = s.sweepStep, sweepAhead = s.sweepAhead, vibratoStep = s.vibratoStep;
        const double invRate = 1.0 / rate_;
        const double noteGain = s.noteGain;
        Envelope env = s.env;
        double vibratoPhase = s.vibratoPhase, vibrato = s.vibrato;
        double f = s.f, held = s.held, holdPhase = s.holdPhase;
        double phase[2] = {s.phase[0], s.phase[1]};
        const float* table = s.table;
        for (size_t i = s.i; i < to; ++i) {
            if (i % 16 == 0) {
                if (vibratoDepth != 0) {
                    vibrato = std::exp2(vibratoDepth / 12.0 * sine.at(vibratoPhase));
                    vibratoPhase += vibratoStep;
                    vibratoPhase -= std::floor(vibratoPhase);
                }
                // the highest frequency the next 16 samples can reach
                double top = f * vibratoMax * spread[copies - 1] * sweepAhead;
                if constexpr (W == Wave::Saw || W == Wave::Square) table = tables.saw(top, limit);
                else if constexpr (W == Wave::Triangle) table = tables.triangle(top, limit);
            }
            const double fi = f * vibrato;
            double x = 0;
            if constexpr (W == Wave::Noise) {
                // With a frequency the noise is sampled and held at that rate: low values rumble.
                if (fi <= 0 || holdPhase >= 1) { held = noise.next(); holdPhase -= std::floor(holdPhase); }
                x = held;
                holdPhase += fi * invRate;
            } else {
                for (int c = 0; c < copies; ++c) {
                    double p = phase[c];
                    if constexpr (W == Wave::Sine) {
                        x += sine.at(p);
                    } else if constexpr (W == Wave::Square) {
                        if (table) {
                            double q = p - duty;
                            if (q < 0) q += 1;
                            x += WaveTables::at(table, q) - WaveTables::at(table, p);
                        }
                    } else {
                        if (table) x += WaveTables::at(table, p);
                    }
                    p += fi * spread[c] * invRate;
                    if (p >= 1.0) p -= std::floor(p);
                    phase[c] = p;
                }
                x *= copyGain;
            }
            if (i < sweepSamples) f *= sweepStep;
            *out++ += x * env.next() * noteGain;
        }
        s.i = to;
        s.env = env;
        noise_ = noise;
        s.vibratoPhase = vibratoPhase, s.vibrato = vibrato;
        s.f = f, s.held = held, s.holdPhase = holdPhase;
        s.phase[0] = phase[0], s.phase[1] = phase[1];
        s.table = table;
    }

    const Voice& v_;
    int rate_;
    double pitch_, limit_;
    Noise noise_;  // one generator for the notes in turn, so a voice always renders to the same samples
    size_t begin_ = 0, end_ = 0;
    bool own_ = false;

public:
    // Where the voice's last sample lies (0 for a voice with nothing inside the render).
    size_t end() const { return end_; }

private:
    std::optional<VoiceEffects> effects_;
    std::vector<double> window_;  // samples base_.. of the voice, not yet handed out
    std::vector<Sounding> sounding_;  // the notes begun and not yet made to their end, in order
    size_t base_ = 0, done_ = 0;  // samples before done_ are handed out
    size_t next_ = 0;             // the next note to draw
    std::vector<size_t> laterStart_;  // [k]: where the earliest of notes k.. starts
    int copies_ = 1;
    double spread_[2] = {1, 1};
};

// Looped clips render past their end and fold the tails back onto the start; filters are linear,
// so the folded sum is what the music would sound like going round.
double renderedSeconds(const Recipe& r) {
    double tail = 0;
    for (const Voice& v : r.voices) tail = std::max(tail, v.start + sequenceEnd(v) + v.release + echoTail(v));
    return r.loop ? std::max(r.length, tail) + 0.25 : (r.length > 0 ? r.length : tail);
}

size_t clipFrames(const Recipe& r, int rate) {
    return r.length > 0 ? size_t(std::llround(r.length * rate)) : size_t(std::ceil(renderedSeconds(r) * rate));
}

// A mixed sample at the recipe's gain, clipped and rounded as std::lrint would (to nearest, ties to even)
// without a call into the maths library: 1.5 * 2^52 added puts the sum where a double's step is 1.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");
int16_t toSample(double mixed, double gain) {
    constexpr double kShift = 6755399441055744.0;
    const double s = std::clamp(mixed * gain, -1.0, 1.0);
    return int16_t((s * 32767.0 + kShift) - kShift);
}

// The voices are mixed a block at a time and each block rounded to 16 bits straight away, so a render holds
// its clip and a few seconds per voice, never the whole track in floating point.
// A recipe with a panned voice renders in stereo. The pan keeps the sum of the two sides: (L + R) / 2 is the
// mono mix, so a panned part is as loud on one speaker or a phone's as it was centred.
PcmClip renderRecipe(const Recipe& r, int rate, double pitch) {
    const size_t total = size_t(std::ceil(renderedSeconds(r) * rate));
    const size_t frames = clipFrames(r, rate);
    const int channels =
        std::any_of(r.voices.begin(), r.voices.end(), [](const Voice& v) { return v.pan != 0; }) ? 2 : 1;
    const size_t ch = size_t(channels);
    std::vector<VoiceStream> voices;
    voices.reserve(r.voices.size());
    for (const Voice& v : r.voices) voices.emplace_back(v, rate, pitch, total);
    PcmClip clip;
    clip.sampleRate = rate;
    clip.channels = channels;
    clip.loop = r.loop;
    clip.music = r.music;
    clip.ducksMusic = r.duck;
    clip.samples.resize(frames * ch);
    auto store = [&](size_t i, double mixed) { clip.samples[i] = toSample(mixed, r.gain); };
    // A looped clip's samples past its end fold back onto its start, which waits unrounded until they have.
    const bool fold = r.loop && frames > 0;
    std::vector<double> head((fold && total > frames ? std::min(frames, total - frames) : 0) * ch, 0.0);
    const size_t needed = fold ? total : std::min(total, frames);
    constexpr size_t kBlock = 8192;
    std::vector<double> block(kBlock * ch);
    for (size_t from = 0; from < needed; from += kBlock) {
        const size_t to = std::min(needed, from + kBlock);
        std::fill(block.begin(), block.end(), 0.0);
        for (VoiceStream& v : voices) v.addTo(block.data(), from, to, channels);
        for (size_t i = from * ch; i < to * ch; ++i) {
            const double mixed = block[i - from * ch];
            if (i >= frames * ch) head[i % (frames * ch)] += mixed;
            else if (i < head.size()) head[i] = mixed;
            else store(i, mixed);
        }
    }
    for (size_t i = 0; i < head.size(); ++i) store(i, head[i]);
    return clip;
}

// A recipe's samples made a block at a time as a reader asks for them: sample for sample what
// renderRecipe() gives, with a few seconds held instead of the clip. A looped clip's start needs what
// sounds past its end (folded back onto it): every round starts from the same voices, so that start comes
// out the same each time, and it is made once, up front, and kept as the finished 16-bit samples.
class StreamedRecipe : public PcmSource, public std::enable_shared_from_this<StreamedRecipe> {
public:
    StreamedRecipe(Recipe r, int rate, double pitch)
        : recipe_(std::move(r)), rate_(rate), pitch_(pitch), total_(size_t(std::ceil(renderedSeconds(recipe_) * rate))),
          frames_(clipFrames(recipe_, rate)),
          channels_(std::any_of(recipe_.voices.begin(), recipe_.voices.end(), [](const Voice& v) { return v.pan != 0; })
                        ? 2
                        : 1) {
        const size_t ch = size_t(channels_);
        const bool fold = recipe_.loop && frames_ > 0;
        needed_ = fold ? frames_ : std::min(total_, frames_);
        if (!fold || total_ <= frames_) return;
        // Only the voices that sound past the end add to the fold; each still runs from its start,
        // so its filters and echo are where they would be.
        std::vector<VoiceStream> voices;
        voices.reserve(recipe_.voices.size());
        for (const Voice& v : recipe_.voices) {
            voices.emplace_back(v, rate_, pitch_, total_);
            if (voices.back().end() <= frames_) voices.pop_back();
        }
        std::vector<double> block(kBlock * ch);
        if (total_ - frames_ <= frames_) {
            // The tail is shorter than a round: it is made side by side with the start it folds onto,
            // the voices that make it having first run up to the end, so neither is kept whole.
            for (size_t from = 0; from < frames_; from += kBlock) {
                std::fill(block.begin(), block.end(), 0.0);
                for (VoiceStream& v : voices) v.addTo(block.data(), from, std::min(frames_, from + kBlock), channels_);
            }
            std::vector<VoiceStream> start;
            start.reserve(recipe_.voices.size());
            for (const Voice& v : recipe_.voices) start.emplace_back(v, rate_, pitch_, total_);
            const size_t headFrames = total_ - frames_;
            head_.resize(headFrames * ch);
            std::vector<double> tail(kBlock * ch);
            for (size_t from = 0; from < headFrames; from += kBlock) {
                const size_t to = std::min(headFrames, from + kBlock);
                std::fill(block.begin(), block.end(), 0.0);
                std::fill(tail.begin(), tail.end(), 0.0);
                for (VoiceStream& v : start) v.addTo(block.data(), from, to, channels_);
                for (VoiceStream& v : voices) v.addTo(tail.data(), frames_ + from, frames_ + to, channels_);
                for (size_t i = 0; i < (to - from) * ch; ++i) {
                    double mixed = block[i];
                    mixed += tail[i];
                    head_[from * ch + i] = sample(mixed);
                }
            }
            return;
        }
        std::vector<double> tail((total_ - frames_) * ch, 0.0);
        for (size_t from = 0; from < total_; from += kBlock) {
            // Before the end nothing is kept, but every voice hands its samples on in order.
            const size_t to = std::min(total_, from + kBlock);
            std::fill(block.begin(), block.end(), 0.0);
            for (VoiceStream& v : voices) v.addTo(block.data(), from, to, channels_);
            for (size_t i = std::max(from, frames_) * ch; i < to * ch; ++i) tail[i - frames_ * ch] = block[i - from * ch];
        }
        // The start with the tail folded onto it (round after round, where the tail is longer than one).
        const size_t period = frames_ * ch;
        head_.resize(std::min(tail.size(), period));
        const size_t headFrames = head_.size() / ch;
        voices.clear();
        for (const Voice& v : recipe_.voices) voices.emplace_back(v, rate_, pitch_, total_);
        for (size_t from = 0; from < headFrames; from += kBlock) {
            const size_t to = std::min(headFrames, from + kBlock);
            std::fill(block.begin(), block.end(), 0.0);
            for (VoiceStream& v : voices) v.addTo(block.data(), from, to, channels_);
            for (size_t i = from * ch; i < to * ch; ++i) {
                double mixed = block[i - from * ch];
                for (size_t j = i; j < tail.size(); j += period) mixed += tail[j];
                head_[i] = sample(mixed);
            }
        }
    }

    int16_t sample(double mixed) const { return toSample(mixed, recipe_.gain); }

    size_t frames() const { return frames_; }
    int channels() const { return channels_; }
    std::unique_ptr<Reader> open() const override;

private:
    friend class RecipeReader;
    static constexpr size_t kBlock = 8192;
    Recipe recipe_;
    int rate_;
    double pitch_;
    size_t total_, frames_, needed_ = 0;
    int channels_;
    std::vector<int16_t> head_;  // the first samples of a looped clip, what sounds past its end added
};

class RecipeReader : public PcmSource::Reader {
public:
    explicit RecipeReader(std::shared_ptr<const StreamedRecipe> src) : src_(std::move(src)) { restart(); }

    void read(int16_t* out, size_t frames) override {
        const StreamedRecipe& r = *src_;
        const size_t ch = size_t(r.channels_);
        while (frames > 0) {
            if (pos_ >= r.frames_) restart();
            if (pos_ >= r.needed_) {
                const size_t n = std::min(frames, std::max<size_t>(r.frames_ - pos_, 1));
                out = std::fill_n(out, n * ch, int16_t(0));
                pos_ += n, frames -= n;
                continue;
            }
            // The voices go on through the start too, so they stand where they should after it.
            if (pos_ >= blockTo_) next();
            const size_t n = std::min(frames, blockTo_ - pos_);
            size_t i = pos_ * ch;
            const size_t end = i + n * ch, held = std::min(end, std::max(i, r.head_.size()));
            for (; i < held; ++i) *out++ = r.head_[i];
            const double* made = block_.data() - blockFrom_ * ch;
            for (; i < end; ++i) *out++ = r.sample(made[i]);
            pos_ += n, frames -= n;
        }
    }

private:
    void restart() {
        const StreamedRecipe& r = *src_;
        voices_.clear();
        voices_.reserve(r.recipe_.voices.size());
        for (const Voice& v : r.recipe_.voices) voices_.emplace_back(v, r.rate_, r.pitch_, r.total_);
        block_.assign(StreamedRecipe::kBlock * size_t(r.channels_), 0.0);
        pos_ = blockFrom_ = blockTo_ = 0;
    }
    // The next block of mixed samples, from pos_ on.
    void next() {
        const StreamedRecipe& r = *src_;
        blockFrom_ = pos_;
        blockTo_ = std::min(r.needed_, pos_ + StreamedRecipe::kBlock);
        std::fill(block_.begin(), block_.end(), 0.0);
        for (VoiceStream& v : voices_) v.addTo(block_.data(), blockFrom_, blockTo_, r.channels_);
    }

    std::shared_ptr<const StreamedRecipe> src_;
    std::vector<VoiceStream> voices_;
    std::vector<double> block_;
    size_t pos_ = 0, blockFrom_ = 0, blockTo_ = 0;
};

std::unique_ptr<PcmSource::Reader> StreamedRecipe::open() const {
    return std::make_unique<RecipeReader>(shared_from_this());
}

struct Loaded {
    std::filesystem::path path;
    toml::table table;
    std::vector<toml::table> scores;  // the files listed under `scores`
};

std::mutex recipeLock;
std::optional<Loaded> loadedRecipes;
std::filesystem::path chosenPath;

std::mutex& lock() { return recipeLock; }
std::optional<Loaded>& cache() { return loadedRecipes; }
std::filesystem::path& chosenFile() { return chosenPath; }

toml::table parseFile(const std::filesystem::path& path, const std::string& what) {
    try {
        return toml::parse_file(path.string());
    } catch (const toml::parse_error& e) {
        throw std::runtime_error(what + " " + path.string() + ": " + std::string(e.description()));
    }
}

const Loaded& recipes(const std::filesystem::path& path) {
    std::optional<Loaded>& loaded = cache();
    if (!loaded || loaded->path != path) {
        loaded.reset();
        Loaded fresh{path, parseFile(path, "sound recipes"), {}};
        if (const toml::array* scores = fresh.table["scores"].as_array()) {
            for (const auto& item : *scores) {
                auto file = item.value<std::string>();
                if (!file) throw std::runtime_error("sound recipes: scores lists file names");
                fresh.scores.push_back(parseFile(path.parent_path() / *file, "score"));
            }
        }
        loaded = std::move(fresh);
    }
    return *loaded;
}

bool isRecipe(const toml::table& t) { return t["voice"].as_array() != nullptr; }
bool isScore(const toml::table& t) { return t["form"].as_array() != nullptr; }

std::filesystem::path defaultRecipeFile() { return AssetFolder::path() / "sounds.toml"; }

std::filesystem::path currentFile() {
    if (chosenFile().empty()) chosenFile() = defaultRecipeFile();
    return chosenFile();
}

}  // namespace

void Synth::setRecipeFile(const std::filesystem::path& path) {
    std::lock_guard guard(lock());
    chosenFile() = path;
    cache().reset();
}

std::filesystem::path Synth::recipeFile() {
    std::lock_guard guard(lock());
    return currentFile();
}

namespace {

Recipe findRecipe(std::string_view name, int& rate) {
    Recipe recipe;
    {
        std::lock_guard guard(lock());
        const Loaded& loaded = recipes(currentFile());
        rate = int(loaded.table["sample_rate"].value_or(int64_t(44100)));
        if (rate < 8000 || rate > 192000) throw std::runtime_error("sound recipes: sample_rate out of range");
        const toml::table* found = loaded.table[name].as_table();
        if (found && isRecipe(*found)) {
            recipe = parseRecipe(*found, name);
        } else {
            found = nullptr;
            for (const toml::table& score : loaded.scores)
                if (const toml::table* t = score[name].as_table(); t && isScore(*t)) found = t;
            if (!found) throw std::runtime_error("no sound named \"" + std::string(name) + "\"");
            recipe = parseScore(*found, name);
        }
    }
    return recipe;
}

}  // namespace

PcmClip Synth::render(std::string_view name, double pitch) {
    if (!(pitch > 0)) throw std::runtime_error("sound \"" + std::string(name) + "\": pitch must be above 0");
    int rate = 44100;
    Recipe recipe = findRecipe(name, rate);
    return renderRecipe(recipe, rate, pitch);
}

namespace {

PcmClip streamRecipe(Recipe recipe, int rate, double pitch) {
    PcmClip clip;
    clip.sampleRate = rate;
    clip.loop = recipe.loop;
    clip.music = recipe.music;
    clip.ducksMusic = recipe.duck;
    auto src = std::make_shared<StreamedRecipe>(std::move(recipe), rate, pitch);
    clip.channels = src->channels();
    clip.sourceFrames = src->frames();
    clip.source = std::move(src);
    return clip;
}

}  // namespace

PcmClip Synth::stream(std::string_view name, double pitch) {
    if (!(pitch > 0)) throw std::runtime_error("sound \"" + std::string(name) + "\": pitch must be above 0");
    int rate = 44100;
    return streamRecipe(findRecipe(name, rate), rate, pitch);
}

PcmClip Synth::load(std::string_view name, double pitch) {
    if (!(pitch > 0)) throw std::runtime_error("sound \"" + std::string(name) + "\": pitch must be above 0");
    int rate = 44100;
    Recipe recipe = findRecipe(name, rate);
    return recipe.music ? streamRecipe(std::move(recipe), rate, pitch) : renderRecipe(recipe, rate, pitch);
}

float Synth::length(std::string_view name) {
    int rate = 44100;
    Recipe recipe = findRecipe(name, rate);
    return float(clipFrames(recipe, rate)) / float(rate);
}

std::vector<std::string> Synth::names() {
    std::lock_guard guard(lock());
    const Loaded& loaded = recipes(currentFile());
    std::vector<std::string> out;
    for (const auto& [key, node] : loaded.table)
        if (const toml::table* t = node.as_table(); t && isRecipe(*t)) out.emplace_back(key.str());
    for (const toml::table& score : loaded.scores)
        for (const auto& [key, node] : score)
            if (const toml::table* t = node.as_table(); t && isScore(*t)) out.emplace_back(key.str());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
