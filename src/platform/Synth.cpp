/*
 * Turns a named table of a TOML file into 16-bit samples. Synth::render fetches the parsed file
 * from a one-entry cache, parseRecipe checks the table and fills in defaults, renderVoice adds
 * each voice to a mix of doubles, and renderRecipe folds loops, applies the gain and converts the
 * result. Times are in seconds until renderVoice multiplies them by the sample rate. The parsed
 * file stays in the cache until the path changes or setRecipeFile is called, so edits on disk are
 * not noticed before that.
 */
#include "platform/Synth.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <toml++/toml.h>

#include "platform/AssetFolder.h"

namespace engine {
namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
    double start = 0;  // seconds from the voice's start
    double gate = 0;   // how long the key is held; the release follows
    // In Hz. Zero or less is accepted only for noise, which then draws a new value on every
    // sample.
    double freq = 0;
};

struct Voice {
    Wave wave = Wave::Sine;
    double gain = 1, attack = 0.005, decay = 0.1, sustain = 0, release = 0.05;
    double sweepRatio = 1, sweepTime = 0;  // pitch glides to freq * ratio over sweepTime (0 = the gate)
    double duty = 0.5, vibratoRate = 0, vibratoDepth = 0;
    // Cut-off in Hz at the start and end of the voice. A lowpass of 0 turns the filter off, and a
    // lowpassEnd of 0 keeps the cut-off where it started.
    double lowpass = 0, lowpassEnd = 0;
    double start = 0;
    uint32_t seed = 1;
    std::vector<Note> notes;
    double span = 0;  // a sequence's length with its rests, what one round of a loop lasts
};

struct Recipe {
    std::string name;
    double length = 0;  // 0: until the last tail has died away
    double gain = 1;
    bool loop = false;
    std::vector<Voice> voices;
};

[[noreturn]] void fail(const std::string& sound, const std::string& what) {
    throw std::runtime_error("sound \"" + sound + "\": " + what);
}

// Gives a recipe without a seed one that depends only on its name, so its noise is the same in
// every run.
uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h ? h : 1;
}

// "A4" is 440 Hz; sharps with '#', flats with 'b'.
std::optional<double> noteFrequency(std::string_view n) {
    // Semitones above C. Octaves begin at C, so "A4" becomes 12 * 5 + 9 = 69, which the last line
    // maps to 440 Hz.
    static constexpr std::array<int, 7> semis{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (n.size() < 2) return std::nullopt;
    char letter = char(std::toupper(static_cast<unsigned char>(n[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semi = semis[size_t(letter - 'A')];
    size_t i = 1;
    if (n[i] == '#') { ++semi; ++i; }
    else if (n[i] == 'b') { --semi; ++i; }
    // An accidental needs an octave after it: "Bb" alone is rejected, while "Bb3" passes.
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
    // The accidental is added after the octave, so it may cross into the next one: "Cb4" is 60 - 1
    // = 59, the same pitch as "B3".
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A missing key and a value that is not a number both yield the fallback. TOML integers are
// converted, so 2 and 2.0 mean the same.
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

// A sequence: note names with an optional length in beats ("E5:2"), "-" for a rest, "C4+E4" for a chord.
void parseSequence(const std::string& sound, const toml::table& v, double tempo, Voice& voice) {
    const toml::array* seq = v["notes"].as_array();
    // Seconds per beat. At tempo 120 a beat lasts 0.5 s, so with the default step and legato a
    // plain "C4" moves the time on by 0.5 s and is held for 0.45 s.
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
            std::string_view s = *text;
            double beats = step;
            if (auto colon = s.find(':'); colon != std::string_view::npos) {
                try {
                    beats = std::stod(std::string(s.substr(colon + 1)));
                } catch (const std::exception&) {
                    fail(sound, "bad note length in \"" + *text + "\"");
                }
                s = s.substr(0, colon);
            }
            double dur = beats * beat;
            if (s != "-") {
                size_t from = 0;
                // The <= matters for a trailing plus: "C4+" leaves an empty last name, which is
                // then reported as a bad note instead of being dropped.
                while (from <= s.size()) {
                    size_t plus = s.find('+', from);
                    std::string_view one = s.substr(from, plus == std::string_view::npos ? s.npos : plus - from);
                    auto f = noteFrequency(one);
                    if (!f) fail(sound, "bad note \"" + std::string(one) + "\"");
                    // Every note of a chord gets the same start, because t moves on only once the
                    // whole item is done.
                    voice.notes.push_back({t, dur * legato, *f * transpose});
                    if (plus == std::string_view::npos) break;
                    from = plus + 1;
                }
            }
            t += dur;
        }
    }
    // Counts full note lengths and rests, not the shorter held times, so a loop built from it
    // keeps the beat.
    voice.span = t;
}

// The last key release, measured from the voice's start and without the release tail. It looks at
// every note because with a legato above 1 an earlier long note can outlast the final one.
double sequenceEnd(const Voice& v) {
    double end = 0;
    for (const Note& n : v.notes) end = std::max(end, n.start + n.gate);
    return end;
}

// Reads and checks one recipe. Unknown voice keys are errors, so a misspelt setting is reported
// instead of quietly leaving the default in force.
Recipe parseRecipe(const toml::table& root, std::string_view name) {
    static const std::vector<std::string_view> voiceKeys{
        "wave", "gain", "attack", "decay", "sustain", "release", "freq", "note", "freq_end", "sweep",
        "sweep_time", "duration", "duty", "vibrato_rate", "vibrato_depth", "lowpass", "lowpass_end", "start",
        "seed", "notes", "tempo", "beat", "legato", "repeat", "transpose"};
    Recipe r;
    r.name = std::string(name);
    const toml::table* t = root[name].as_table();
    // A table without a voice array counts as no sound at all, the same test that names() uses for
    // its list.
    if (!t || !(*t)["voice"].as_array()) throw std::runtime_error("no sound named \"" + r.name + "\"");
    r.length = number(*t, "length", 0);
    r.gain = number(*t, "gain", 1);
    r.loop = (*t)["loop"].value_or(false);
    double tempo = number(*t, "tempo", 120);
    uint32_t seed = (*t)["seed"].value<int64_t>() ? uint32_t(*(*t)["seed"].value<int64_t>()) : fnv1a(name);
    int index = 0;
    for (const auto& node : *(*t)["voice"].as_array()) {
        const toml::table* v = node.as_table();
        if (!v) fail(r.name, "every voice must be a table");
        for (const auto& [key, _] : *v)
            if (std::find(voiceKeys.begin(), voiceKeys.end(), key.str()) == voiceKeys.end())
                fail(r.name, "unknown voice setting \"" + std::string(key.str()) + "\"");
        Voice voice;
        voice.wave = parseWave(r.name, (*v)["wave"].value_or(std::string("sine")));
        voice.gain = number(*v, "gain", 1);
        voice.attack = number(*v, "attack", 0.005);
        voice.decay = number(*v, "decay", 0.1);
        voice.sustain = number(*v, "sustain", 0);
        voice.release = number(*v, "release", 0.05);
        voice.duty = number(*v, "duty", 0.5);
        voice.vibratoRate = number(*v, "vibrato_rate", 0);
        voice.vibratoDepth = number(*v, "vibrato_depth", 0);
        voice.lowpass = number(*v, "lowpass", 0);
        voice.lowpassEnd = number(*v, "lowpass_end", voice.lowpass);
        voice.start = number(*v, "start", 0);
        voice.sweepTime = number(*v, "sweep_time", 0);
        // The offset gives voices without a seed different noise. The index advances only for
        // those voices, so adding a seed to one voice changes the noise of the unseeded voices
        // after it.
        voice.seed = (*v)["seed"].value<int64_t>() ? uint32_t(*(*v)["seed"].value<int64_t>())
                                                   : seed + 7919u * uint32_t(++index);
        if (voice.seed == 0) voice.seed = 1;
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
            // Without a duration the key is held just long enough for the attack and the decay,
            // then the release follows.
            voice.notes.push_back({0, number(*v, "duration", voice.attack + voice.decay), freq});
            if (auto end = (*v)["freq_end"].value<double>(); end && freq > 0) voice.sweepRatio = *end / freq;
        }
        // Given in semitones, so 12 doubles the pitch and -12 halves it. It is read after freq_end
        // and wins when both are present.
        if (auto semis = (*v)["sweep"].value<double>()) voice.sweepRatio = std::pow(2.0, *semis / 12.0);
        // The renderer takes roots of sweepRatio to get a step per sample, which needs a ratio
        // above zero.
        if (voice.attack < 0 || voice.decay < 0 || voice.release < 0 || voice.sweepRatio <= 0)
            fail(r.name, "times must not be negative and sweeps must stay above 0 Hz");
        r.voices.push_back(std::move(voice));
    }
    if (r.voices.empty()) fail(r.name, "has no voices");
    // A loop without a length lasts as long as its longest sequence, including that voice's start
    // offset. Voices with a single note have a span of 0 and add only their start.
    if (r.loop && r.length <= 0) {
        for (const Voice& v : r.voices) r.length = std::max(r.length, v.start + v.span);
    }
    return r;
}

// ADSR stepped one sample at a time: the decay is exponential, the release falls on a square curve.
class Envelope {
public:
    // Turns times into steps per sample. The decay factor leaves e^-5, about 0.7%, of the distance
    // to the sustain level after the decay time. A zero attack reaches full level on the first
    // sample, and a zero decay drops to the sustain level on the next one.
    Envelope(const Voice& v, double gate, int rate)
        : v_(v), gateSamples_(size_t(gate * rate)), attackStep_(v.attack > 0 ? 1.0 / (v.attack * rate) : 1.0),
          decayKeep_(v.decay > 0 ? std::exp(-5.0 / (v.decay * rate)) : 0.0),
          releaseStep_(v.release > 0 ? 1.0 / (v.release * rate) : 1.0) {}

    // Must be called exactly once per sample, since the position advances with each call.
    double next() {
        double out;
        if (i_ < gateSamples_) {
            if (attacking_) {
                level_ += attackStep_;
                if (level_ >= 1.0) { level_ = 1.0; attacking_ = false; }
                out = level_;
            } else {
                excess_ = excess_ * decayKeep_;
                level_ = v_.sustain + (1.0 - v_.sustain) * excess_;
                out = level_;
            }
        } else {
            // level_ is left alone from here on, so the release starts from wherever the gate
            // ended, even in mid-attack. Halfway through the release a quarter of that level
            // remains.
            double u = double(i_ - gateSamples_) * releaseStep_;
            out = u >= 1.0 ? 0.0 : level_ * (1 - u) * (1 - u);
        }
        ++i_;
        return out;
    }

private:
    // Held by reference, so the voice must outlive the envelope.
    const Voice& v_;
    size_t gateSamples_;
    double attackStep_, decayKeep_, releaseStep_;
    size_t i_ = 0;
    bool attacking_ = true;
    // excess_ is the share of the drop from full level to sustain that is still to come: 1 at the
    // peak, close to 0 once settled.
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
    // The extra entry closes the period, so a phase in the last slot can read its right-hand
    // neighbour without wrapping.
    std::array<double, kSize + 1> table_{};
};

struct Noise {
    // Must not be 0: the shifts and xors would keep it there and the output would stick at -1.
    // parseRecipe replaces a zero seed with 1.
    uint32_t state;
    double next() {  // xorshift32, mapped to -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Adds one voice to the mix. Overlapping notes are summed, each with its own phase and envelope,
// while the noise generator runs on from note to note, so repeated hits do not sound identical.
void renderVoice(const Voice& v, int rate, std::vector<double>& out) {
    static const SineTable sine;
    constexpr double twoPi = 2 * std::numbers::pi;
    // A filtered voice is drawn into a buffer of its own that covers only the time it sounds (plus a little for
    // the filter to ring out); an unfiltered one goes straight into the mix.
    size_t begin = out.size(), end = 0;
    for (const Note& n : v.notes) {
        begin = std::min(begin, size_t(std::llround((v.start + n.start) * rate)));
        end = std::max(end, size_t(std::llround((v.start + n.start) * rate)) + size_t(std::ceil((n.gate + v.release) * rate)));
    }
    // True when there are no notes or when all of them start past the end of the mix.
    if (begin >= out.size()) return;
    const bool filtered = v.lowpass > 0;
    end = std::min(out.size(), end + (filtered ? size_t(rate / 10) : 0));
    std::vector<double> own(filtered ? end - begin : 0, 0.0);
    double* buf = filtered ? own.data() - begin : out.data();  // indexed by the mix's sample number
    // A filtered voice gets its gain after the filter, in the last loop, so it must not be applied
    // here as well.
    const double gain = filtered ? 1.0 : v.gain;
    Noise noise{v.seed};
    for (const Note& n : v.notes) {
        size_t first = size_t(std::llround((v.start + n.start) * rate));
        if (first >= end) continue;
        size_t count = std::min(size_t(std::ceil((n.gate + v.release) * rate)), end - first);
        // At least one sample, so the root taken next is defined even for a note with no gate.
        size_t sweepSamples = size_t(std::max((v.sweepTime > 0 ? v.sweepTime : n.gate) * rate, 1.0));
        // An equal ratio per sample makes the glide even in pitch. With a ratio of 2 over 1000
        // samples, sample 500 is at about 1.414 times the starting frequency.
        double sweepStep = std::pow(v.sweepRatio, 1.0 / double(sweepSamples));
        // vibrato changes slowly, so its pitch factor is refreshed every 16 samples
        double vibratoStep = 16.0 * v.vibratoRate / rate, vibratoPhase = 0, vibrato = 1;
        const double invRate = 1.0 / rate;
        Envelope env(v, n.gate, rate);
        // holdPhase starts at 1 so that pitched noise draws a value on its first sample instead of
        // holding silence.
        double f = n.freq, phase = 0, held = 0, holdPhase = 1;
        for (size_t i = 0; i < count; ++i) {
            if (v.vibratoDepth != 0 && i % 16 == 0) {
                // The depth is in semitones each way: a depth of 1 moves the factor between about
                // 0.944 and 1.059.
                vibrato = std::exp2(v.vibratoDepth / 12.0 * sine.at(vibratoPhase));
                vibratoPhase += vibratoStep;
                vibratoPhase -= std::floor(vibratoPhase);
            }
            // Vibrato goes into a separate value, because f carries the sweep from sample to
            // sample and would otherwise accumulate it.
            double fi = f * vibrato;
            double s = 0;
            switch (v.wave) {
                case Wave::Sine: s = sine.at(phase); break;
                case Wave::Square: s = phase < v.duty ? 1.0 : -1.0; break;
                case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
                case Wave::Saw: s = 2 * phase - 1; break;
                case Wave::Noise:
                    // With a frequency the noise is sampled and held at that rate: low values rumble.
                    if (fi <= 0 || holdPhase >= 1) { held = noise.next(); holdPhase -= std::floor(holdPhase); }
                    s = held;
                    // At 441 Hz and 44100 samples per second this adds 0.01, so each value is held
                    // for about 100 samples.
                    holdPhase += fi * invRate;
                    break;
            }
            phase += fi * invRate;
            // Removing the whole part, not just 1, keeps the phase inside the sine table's range
            // even when one step spans several periods.
            if (phase >= 1.0) phase -= std::floor(phase);
            // After the sweep time the pitch stays at its final value for the rest of the note.
            if (i < sweepSamples) f *= sweepStep;
            buf[first + i] += s * env.next() * gain;
        }
    }
    if (!filtered) return;
    // The cut-off glides exponentially over the voice; its coefficient is refreshed every 32 samples.
    double ratio = v.lowpassEnd > 0 ? v.lowpassEnd / v.lowpass : 1.0;
    // The glide is spread over the whole buffer, including the extra time for ringing out, with
    // one step per 32 samples.
    double step = std::pow(ratio, 32.0 / double(std::max<size_t>(own.size(), 1)));
    double fc = v.lowpass, a = 0, y = 0;
    for (size_t i = 0; i < own.size(); ++i) {
        if (i % 32 == 0) {
            // One-pole coefficient: a cut-off of 1000 Hz at 44100 samples per second gives about
            // 0.133. The cap keeps the cut-off below half the sample rate.
            a = 1 - std::exp(-twoPi * std::min(fc, 0.45 * rate) / rate);
            fc *= step;
        }
        y += a * (own[i] - y);
        out[begin + i] += y * v.gain;
    }
}

PcmClip renderRecipe(const Recipe& r, int rate) {
    double tail = 0;
    for (const Voice& v : r.voices) tail = std::max(tail, v.start + sequenceEnd(v) + v.release);
    // Looped clips render past their end and fold the tails back onto the start; filters are linear,
    // so the folded sum is what the music would sound like going round.
    double rendered = r.loop ? std::max(r.length, tail) + 0.25 : (r.length > 0 ? r.length : tail);
    std::vector<double> mix(size_t(std::ceil(rendered * rate)), 0.0);
    for (const Voice& v : r.voices) renderVoice(v, rate, mix);
    size_t frames = r.length > 0 ? size_t(std::llround(r.length * rate)) : mix.size();
    if (r.loop) {
        // The modulo handles tails longer than a whole round: with 100 frames, sample 230 is added
        // to sample 30.
        for (size_t i = frames; i < mix.size(); ++i) mix[i % frames] += mix[i];
    }
    mix.resize(frames);
    PcmClip clip;
    clip.sampleRate = rate;
    clip.loop = r.loop;
    clip.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Clamped before the conversion, so a mix that is too loud clips instead of wrapping round
        // to the opposite sign.
        double s = std::clamp(mix[i] * r.gain, -1.0, 1.0);
        clip.samples[i] = int16_t(std::lrint(s * 32767.0));
    }
    return clip;
}

// The path is kept beside the table so that recipes() can tell when another file is wanted.
struct Loaded {
    std::filesystem::path path;
    toml::table table;
};

std::optional<Loaded>& cache() {
    static std::optional<Loaded> loaded;
    return loaded;
}

// The reference points into the cache and is good until another path is loaded or setRecipeFile
// empties it.
const toml::table& recipes(const std::filesystem::path& path) {
    std::optional<Loaded>& loaded = cache();
    if (!loaded || loaded->path != path) {
        try {
            loaded = Loaded{path, toml::parse_file(path.string())};
        } catch (const toml::parse_error& e) {
            // The cache is left empty after a failed parse, so the next call tries the file again.
            loaded.reset();
            throw std::runtime_error("sound recipes " + path.string() + ": " + std::string(e.description()));
        }
    }
    return loaded->table;
}

std::filesystem::path defaultRecipeFile() { return AssetFolder::path() / "sounds.toml"; }

}  // namespace

void Synth::setRecipeFile(const std::filesystem::path& path) {
    recipeFile_ = path;
    // Emptied even when the path is the same, which makes this the way to reread an edited file.
    cache().reset();
}

std::filesystem::path Synth::recipeFile() {
    // The default is worked out on first use and then kept. Setting an empty path brings it back.
    if (recipeFile_.empty()) recipeFile_ = defaultRecipeFile();
    return recipeFile_;
}

PcmClip Synth::render(std::string_view name) {
    const toml::table& root = recipes(recipeFile());
    // One rate for the whole file, read from the top level beside the recipes.
    int rate = int(root["sample_rate"].value_or(int64_t(44100)));
    if (rate < 8000 || rate > 192000) throw std::runtime_error("sound recipes: sample_rate out of range");
    return renderRecipe(parseRecipe(root, name), rate);
}

std::vector<std::string> Synth::names() {
    std::vector<std::string> out;
    // Top-level settings such as sample_rate are not tables, so they are left out of the list.
    for (const auto& [key, node] : recipes(recipeFile()))
        if (const toml::table* t = node.as_table(); t && (*t)["voice"].as_array()) out.emplace_back(key.str());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
