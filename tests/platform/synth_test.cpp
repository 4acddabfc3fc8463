/*
 * Tests the sound synthesiser by measuring what it makes: peaks, RMS over a range, zero crossings,
 * a spectrum, or equality sample for sample. Checks of the game's own sounds mostly take their
 * clips from played(), which keeps each whole clip for later tests. Checks of single recipe rules
 * use the RecipeFile fixture, which writes a small recipe to a temporary file, points the synth at
 * it and puts the game's file back in TearDown. The recipe path is state shared by all tests in
 * the process, so a test that changes it has to go through that fixture.
 */
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <stdexcept>
#include <unistd.h>

#include "platform/audio/ClipCache.h"

namespace {

// One row of the table below: a recipe name and the range in seconds its clip length must fall in,
// both ends included.
struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
};

// Every sound the game plays, with the length it is meant to have.
constexpr Expected kSounds[] = {
    {"select", 0.05f, 0.25f}, {"chain", 0.4f, 0.7f},    {"thaw", 0.2f, 0.8f},        {"power1", 0.3f, 1.2f},
    {"power2", 0.3f, 1.0f},   {"power3", 0.2f, 0.8f},   {"click", 0.25f, 0.35f},     {"win", 1.2f, 2.0f},
    {"lose", 0.9f, 1.6f},     {"star", 0.3f, 1.2f},     {"tick", 0.02f, 0.2f},       {"notice", 0.3f, 1.2f},
    {"prize", 0.5f, 1.5f},    {"spin", 0.5f, 2.0f},     {"clock_tick", 0.9f, 1.1f},  {"locked", 0.1f, 0.4f},
    // each theme plays at least a minute before it comes round again
    {"music_menu", 60.0f, 100.0f}, {"music_play", 60.0f, 100.0f}, {"music_play2", 60.0f, 100.0f},
};

// A sound as the game keeps it (ClipCache), with every sample at hand: the music, made as it plays, is
// made whole once here.
const engine::PcmClip& played(const std::string& name) {
    // Lives as long as the test program, so a theme of a minute or more is made once although
    // several tests ask for it. References into a std::map stay valid when other names are added,
    // so callers may hold a clip across further calls. Entries are not refreshed: call this only
    // while the game's own recipes are in force, not from a RecipeFile test.
    static std::map<std::string, engine::PcmClip> whole;
    auto it = whole.find(name);
    if (it == whole.end()) it = whole.emplace(name, engine::ClipCache::get(name).whole()).first;
    return it->second;
}

// Largest magnitude among the samples, 0 for a clip without any. It is taken as int, so that
// -32768 gives 32768, which int16_t cannot hold.
int peak(const engine::PcmClip& c) {
    int p = 0;
    for (int16_t s : c.samples) p = std::max(p, std::abs(int(s)));
    return p;
}

// Covers samples [from, to), counted singly and not in frames, so a stereo caller multiplies by
// the channel count. An empty range gives 0 and not a division by zero. The end is not checked
// against the clip's size; callers have to make sure the clip is long enough.
double rms(const engine::PcmClip& c, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(c.samples[i]) * c.samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Points the synth at a recipe written by the test and back at the game's own file afterwards.
class RecipeFile : public ::testing::Test {
protected:
    // Each call replaces the whole previous recipe. The ofstream is a temporary, closed at the end
    // of its statement, so the text is on disk before the synth is pointed at it. The path is
    // handed over every time, also when only the text has changed, as in the tests that loop over
    // cases.
    void use(const std::string& text) {
        std::ofstream(path_) << text;
        engine::Synth::setRecipeFile(path_);
    }
    // Runs after a failed assertion too, so the next test finds the game's recipes in force. The
    // switch comes before the removal, so that the synth is not left pointing at a deleted file.
    // Score files written beside path_ are removed by the tests that write them.
    void TearDown() override {
        engine::Synth::setRecipeFile(std::filesystem::path(PLUMTANGLE_SOURCE_ASSETS) / "sounds.toml");
        std::filesystem::remove(path_);
    }
    // The process id keeps test programs running at the same time from overwriting each other's
    // recipe. Tests within one process run one after another and can share the name.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("plumtangle-synth-" + std::to_string(::getpid()) + ".toml");
};

}  // namespace

TEST(Synth, EverySoundIsAudibleUnclippedAndAsLongAsIntended) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const engine::PcmClip& clip = played(e.name);  // the game's own clips, rendered once
        EXPECT_EQ(clip.channels, clip.music ? 2 : 1) << "the themes are stereo, the effects mono";
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_FLOAT_EQ(engine::Synth::length(e.name), clip.length()) << "the length without rendering";
        EXPECT_GE(clip.length(), e.minSeconds);
        EXPECT_LE(clip.length(), e.maxSeconds);
        // The integer division gives 1638, about 26 dB below full scale.
        EXPECT_GT(peak(clip), 32767 / 20) << "too quiet to hear";
        // A mix cut off at the 16-bit range would show as a peak of 32767 or 32768, so a single
        // sample touching full scale is enough to fail.
        EXPECT_LT(peak(clip), 32767) << "the mix reaches full scale and clips";
        EXPECT_EQ(clip.loop, std::string_view(e.name).starts_with("music_"));
    }
}

// The table is sorted before the comparison, so names() must return ascending names without
// duplicates. A recipe without a row in kSounds fails here, as does a row without a recipe, which
// keeps the length and peak checks above from missing a sound.
TEST(Synth, NamesAreExactlyTheGamesSounds) {
    std::vector<std::string> expected;
    for (const Expected& e : kSounds) expected.emplace_back(e.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(engine::Synth::names(), expected);
}

// Each name is rendered twice and compared whole, so a generator carrying state from one render
// into the next, such as a noise sequence not started afresh, would show.
TEST(Synth, RendersTheSameSamplesEveryTime) {
    for (const char* name : {"thaw", "power2", "spin", "music_play"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::Synth::render(name).samples, engine::Synth::render(name).samples);
    }
}

// The limit comes from the music itself: the step from the last frame to the first may be no
// larger than the largest step between neighbouring frames elsewhere in the theme.
TEST(Synth, MusicJoinsItsEndToItsStartWithoutAClick) {
    for (const char* name : {"music_menu", "music_play", "music_play2"}) {
        SCOPED_TRACE(name);
        const engine::PcmClip& clip = played(name);
        const size_t ch = size_t(clip.channels), n = clip.samples.size();
        for (size_t side = 0; side < ch; ++side) {
            int largestStep = 0;
            // Samples are interleaved, so neighbours on one side lie ch apart: for side 1 of a
            // stereo clip, index 3 is compared with 1, then 5 with 3. Starting at side + ch keeps
            // i - ch inside the vector.
            for (size_t i = side + ch; i < n; i += ch)
                largestStep = std::max(largestStep, std::abs(clip.samples[i] - clip.samples[i - ch]));
            EXPECT_LE(std::abs(clip.samples[side] - clip.samples[n - ch + side]), largestStep) << "side " << side;
        }
    }
}

TEST(Synth, UnknownNameThrows) {
    EXPECT_THROW(engine::Synth::render("no_such_sound"), std::runtime_error);
    EXPECT_THROW(engine::Synth::render(""), std::runtime_error);
}

// At 60 beats a minute a beat lasts one second, so the three entries start at 0, 1 and 2 s. A
// legato of 0.5 holds a note for half its beat: A4 sounds from 0 to 0.5 s and A5 from 2 to 2.5 s.
// Attack and release of 1 ms keep the edges sharp.
TEST_F(RecipeFile, NotesPlayAtTheirPitchAndOnTheirBeats) {
    use(R"([beeps]
tempo = 60
[[beeps.voice]]
wave = "sine"
notes = ["A4", "-", "A5"]
legato = 0.5
attack = 0.001
decay = 0.0
sustain = 1.0
release = 0.001
)");
    engine::PcmClip clip = engine::Synth::render("beeps");
    const size_t second = 44100;
    // An ASSERT, because the ranges below reach to 2.5 s and index the samples without a bounds
    // check.
    ASSERT_GE(clip.samples.size(), 2 * second + second / 2);
    // Counts sign changes between neighbours, with 0 taken as not negative, so pure silence adds
    // none. A sine changes sign twice a period, and half a second of 440 Hz holds 220 periods.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
        return n;
    };
    // half a second of A4 makes 440 zero crossings, of A5 880; the rest beat is silent
    EXPECT_NEAR(crossings(0, second / 2), 440, 3);
    // Starts 500 samples, about 11 ms, after the note ends, well past its release of 44 samples,
    // and stops just short of the third beat.
    EXPECT_LT(rms(clip, second / 2 + 500, 2 * second - 10), 1.0);
    EXPECT_NEAR(crossings(2 * second, 2 * second + second / 2), 880, 3);
}

// The rest fills the first second and the A4 the next. With a legato of 1 the note is held to the
// very end of the round, so its whole 0.4 s release lies past the end and has to be added to the
// clip's first 0.4 s, without making the clip longer.
TEST_F(RecipeFile, ALoopCarriesTheLastNotesTailRoundToItsStart) {
    use(R"([tune]
loop = true
tempo = 60
[[tune.voice]]
wave = "triangle"
notes = ["-", "A4"]
legato = 1.0
attack = 0.001
decay = 0.0
sustain = 1.0
release = 0.4
)");
    engine::PcmClip clip = engine::Synth::render("tune");
    ASSERT_EQ(clip.samples.size(), 2u * 44100u);  // one round: two beats
    EXPECT_TRUE(clip.loop);
    EXPECT_GT(rms(clip, 0, 4410), 1000.0) << "the release rings on after the loop point";
    // From 0.5 s, when the release carried round has been over for 0.1 s, up to the note's start
    // at 1 s.
    EXPECT_LT(rms(clip, 22050, 44100), 1.0) << "the rest before the note stays silent";
}

// A looped recipe made as it plays gives what rendering it whole gives, round after round, whether what
// sounds past its end is shorter than a round or comes round onto its start more than once.
TEST_F(RecipeFile, ALoopMadeAsItPlaysIsTheRenderedLoopEveryRound) {
    // The voice text is appended inside the [[tune.voice]] table, so a tempo in it belongs to the
    // voice. At 240 beats a minute the single note of the second case lasts 0.25 s, so its 0.6 s
    // release spans more than two rounds. The pan in the third case makes the clip stereo, which
    // tests the interleaving as well.
    const struct {
        const char* name;
        const char* voice;
    } cases[] = {
        {"short tail", "notes = [\"-\", \"A4\"]\nrelease = 0.4"},
        {"tail of two rounds", "notes = [\"A4\"]\ntempo = 240\nrelease = 0.6"},
        {"echo, stereo", "notes = [\"C5\", \"E5\"]\ntempo = 120\nrelease = 0.2\necho = 0.35\n"
                         "echo_feedback = 0.6\npan = -0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(std::string("[tune]\nloop = true\ntempo = 60\n[[tune.voice]]\nwave = \"saw\"\nattack = 0.01\ndecay = 0.0\nsustain = 1.0\nlegato = 1.0\n") +
            c.voice + "\n");
        const engine::PcmClip rendered = engine::Synth::render("tune");
        const engine::PcmClip streamed = engine::Synth::stream("tune");
        // The source is dereferenced below, and the sample comparison relies on equal frame and
        // channel counts, so these three end the test on failure.
        ASSERT_TRUE(streamed.source);
        ASSERT_EQ(streamed.frames(), rendered.frames());
        ASSERT_EQ(streamed.channels, rendered.channels);
        const size_t ch = size_t(rendered.channels), frames = rendered.frames();
        // Without sound in the first 50 ms the comparison below could pass on a loop that had
        // nothing to carry round.
        ASSERT_GT(rms(rendered, 0, 2205 * ch), 100.0) << "the tail reaches the start";
        // The same reader serves all three rounds, as it keeps the play position from one read to
        // the next.
        auto reader = streamed.source->open();
        std::vector<int16_t> piece(1000 * ch);
        size_t mismatched = 0;
        // Here at counts frames over all rounds and is advanced by the inner loop; at % frames
        // finds the same place in the rendered round. Reads may straddle the seam: in a round of
        // 88200 frames, the 89th read covers frames 88000 to 88999. The last read is compared
        // whole, even where it passes the third round.
        for (size_t at = 0; at < 3 * frames;) {
            reader->read(piece.data(), 1000);
            for (size_t f = 0; f < 1000; ++f, ++at)
                for (size_t k = 0; k < ch; ++k) mismatched += piece[f * ch + k] != rendered.samples[(at % frames) * ch + k];
        }
        EXPECT_EQ(mismatched, 0u);
    }
}

// Voices, filters and echo are linear: notes whose tails and echoes overlap render as the sum of the same
// notes rendered apart, however the render cuts the voices into stretches.
TEST_F(RecipeFile, OverlappingNotesSumAsIfRenderedApart) {
    // The three recipes differ only in which notes are replaced by rests. A rest carries the same
    // length suffix as the note it stands for, so the remaining notes keep their places. The fixed
    // length gives equal sample counts for the comparison by index. The mix has to stay below full
    // scale, since cutting it off there is not linear and would break the sum.
    std::string text;
    for (const char* name : {"both", "first", "second"}) {
        const std::string n = name;
        const std::string notes = n == "both" ? R"("A4:3", "E5", "C5:4")" : n == "first" ? R"("A4:3", "-", "-:4")"
                                                                                        : R"("-:3", "E5", "C5:4")";
        text += "[" + n + "]\nlength = 2.5\ngain = 0.3\ntempo = 240\n"
                "[[" + n + ".voice]]\nwave = \"saw\"\nnotes = [" + notes + "]\nsustain = 0.8\nrelease = 0.6\n"
                "lowpass = 1500\npoles = 2\nhighpass = 80\necho = 0.21\necho_feedback = 0.5\n"
                "[[" + n + ".voice]]\nwave = \"sine\"\nstart = 0.1\nnotes = [" + notes + "]\nrelease = 0.3\n";
    }
    use(text);
    const engine::PcmClip both = engine::Synth::render("both");
    const engine::PcmClip first = engine::Synth::render("first");
    const engine::PcmClip second = engine::Synth::render("second");
    ASSERT_EQ(both.samples.size(), size_t(2.5 * 44100));
    ASSERT_EQ(first.samples.size(), both.samples.size());
    ASSERT_EQ(second.samples.size(), both.samples.size());
    // Were one of the parts silent, the sum would hold without any overlap being tested.
    EXPECT_GT(rms(first, 0, 44100), 1000.0);
    EXPECT_GT(rms(second, 22050, 66150), 1000.0);
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < both.samples.size(); ++i) {
        // Computed in int, as the difference of three 16-bit samples can leave the 16-bit range.
        // If each render is off by at most 0.5 from rounding, the three together are off by at
        // most 1.5, within the limit of 2 below.
        const int d = std::abs(int(both.samples[i]) - int(first.samples[i]) - int(second.samples[i]));
        if (d > worst) worst = d, at = i;
    }
    EXPECT_LE(worst, 2) << "at sample " << at;  // each render rounds once
}

TEST_F(RecipeFile, MalformedRecipesAreRejectedWithTheSoundsName) {
    // One broken rule each: an unknown wave, a note letter outside A to G, a length that is no
    // number, a misspelt key, a voice without any pitch, a negative attack and a pan beyond 1. The
    // misspelt key must be refused and not skipped, or a typing slip would quietly leave the
    // release at another value.
    const char* cases[] = {
        "[s]\n[[s.voice]]\nwave = \"banjo\"\nfreq = 440\n",
        "[s]\n[[s.voice]]\nnotes = [\"H4\"]\n",
        "[s]\n[[s.voice]]\nnotes = [\"C4:x\"]\n",
        "[s]\n[[s.voice]]\nfreq = 440\nrelase = 0.2\n",
        "[s]\n[[s.voice]]\nwave = \"sine\"\n",
        "[s]\n[[s.voice]]\nfreq = 440\nattack = -1\n",
        "[s]\n[[s.voice]]\nfreq = 440\npan = 1.5\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        use(text);
        // A try block and not EXPECT_THROW, because the message is checked too. ADD_FAILURE
        // records the case and lets the loop go on to the others.
        try {
            engine::Synth::render("s");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // Searched with its quotation marks, as a bare letter s would turn up in almost any
            // message.
            EXPECT_NE(std::string(e.what()).find("\"s\""), std::string::npos) << e.what();
        }
    }
    // Text that does not parse has no sound to name, so only the exception type is checked here.
    use("[s\nbroken");
    EXPECT_THROW(engine::Synth::names(), std::runtime_error);
}

namespace {

// Magnitudes of the real signal's spectrum, bins 0..n/2, by an iterative radix-2 FFT; n is a power of two.
std::vector<double> spectrum(std::vector<double> re) {
    const size_t n = re.size();
    std::vector<double> im(n, 0.0);
    // Puts the samples in bit-reversed order. j counts along with i, but its carries run from the
    // top bit down: for n = 8 it takes the values 4, 2, 6, 1, 5, 3, 7. The test i < j swaps each
    // pair once; without it the second swap would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(re[i], re[j]);
    }
    // Each pass joins neighbouring transforms of length len / 2 into one of length len, so 16384
    // samples take 14 passes.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double a = -2 * M_PI / double(len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                // Computing the factor from k each time, and not by repeated multiplication, keeps
                // rounding errors from building up.
                const double wr = std::cos(a * double(k)), wi = std::sin(a * double(k));
                const size_t p = i + k, q = p + len / 2;
                const double xr = re[q] * wr - im[q] * wi, xi = re[q] * wi + im[q] * wr;
                // q is written before p, because both results need the old value at p.
                re[q] = re[p] - xr, im[q] = im[p] - xi;
                re[p] += xr, im[p] += xi;
            }
    }
    std::vector<double> mag(n / 2 + 1);
    for (size_t i = 0; i <= n / 2; ++i) mag[i] = std::hypot(re[i], im[i]);
    return mag;
}

}  // namespace

// The tenth harmonic of 2093 Hz, at 20930 Hz, is the last below half the sample rate. The
// eleventh, at 23023 Hz, would fold back to 44100 - 23023 = 21077 Hz, 147 Hz away from any true
// harmonic, where the search below would find it.
TEST_F(RecipeFile, SquareAndSawAtC7HaveNoAliasesWithin60dB) {
    const struct {
        const char* voice;
    } cases[] = {{"wave = \"square\""}, {"wave = \"square\"\nduty = 0.25"}, {"wave = \"saw\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice);
        use(std::string("[tone]\n[[tone.voice]]\n") + c.voice +
            "\nnote = \"C7\"\nduration = 1.0\nattack = 0.001\ndecay = 0\nsustain = 1\nrelease = 0.01\ngain = 0.5\n");
        engine::PcmClip clip = engine::Synth::render("tone");
        // Samples 13000 to 29383 cover about 0.29 to 0.67 s of a note held for 1 s.
        const size_t n = 16384, from = 13000;  // the steady part, after the attack
        ASSERT_GE(clip.samples.size(), from + n);
        // A 4-term Blackman-Harris window: its side lobes lie 92 dB down, well below what is measured.
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i) {
            const double t = 2 * M_PI * double(i) / double(n - 1);
            const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
            x[i] = w * clip.samples[from + i];
        }
        std::vector<double> mag = spectrum(x);
        const double binHz = 44100.0 / double(n), f0 = 2093.0;
        const size_t fundamental = size_t(std::lround(f0 / binHz));
        double ref = 0;
        // The tone need not fall on the centre of a bin: 2093 Hz over 2.69 Hz a bin is 777.6, so
        // the peak is looked for in bins 775 to 781.
        for (size_t b = fundamental - 3; b <= fundamental + 3; ++b) ref = std::max(ref, mag[b]);
        double worst = 0, worstHz = 0;
        for (size_t b = 0; b < mag.size(); ++b) {
            const double hz = double(b) * binHz;
            const double nearestHarmonic = std::round(hz / f0) * f0;
            // Eight bins are about 21.5 Hz. The main lobe of this window reaches four bins to each
            // side, so the margin covers it twice over.
            if (std::fabs(hz - nearestHarmonic) <= 8 * binHz) continue;  // a harmonic (or DC) and its window lobe
            if (mag[b] > worst) worst = mag[b], worstHz = hz;
        }
        // Magnitudes are amplitudes, hence the factor 20: -60 dB is a thousandth of the
        // fundamental.
        EXPECT_LT(20 * std::log10(worst / ref), -60.0) << "strongest alias at " << worstHz << " Hz";
    }
}

namespace {

constexpr double kEffectsLoudness = -17.0;  // dBFS: the loudest 50 ms of every effect, RMS

// Takes a mean square and not an RMS value, hence the factor 10. The small addend turns silence
// into -120 dB where the logarithm of 0 would be minus infinity.
double dbfs(double meanSquare) { return 10 * std::log10(meanSquare / (32768.0 * 32768.0) + 1e-12); }

// The loudest 50 ms of the clip (all of it when shorter): how loud a short effect sounds while it sounds.
double effectLoudness(const engine::PcmClip& c) {
    // 2205 samples are 50 ms of one channel at 44100 Hz. In a stereo clip they would be only 25
    // ms, so this suits the mono effects.
    const size_t w = std::min<size_t>(2205, c.samples.size());
    // sum[i] holds the squares of the first i samples, so the energy of a window is one
    // subtraction. The totals are whole numbers far below 2^53 for clips this short, so a double
    // holds them exactly.
    std::vector<double> sum(c.samples.size() + 1, 0.0);
    for (size_t i = 0; i < c.samples.size(); ++i) sum[i + 1] = sum[i] + double(c.samples[i]) * c.samples[i];
    double best = 0;
    for (size_t i = 0; i + w <= c.samples.size(); i += 32) best = std::max(best, (sum[i + w] - sum[i]) / double(w));
    return dbfs(best);
}

}  // namespace

TEST(Synth, EffectsShareOneLoudnessAndTheMusicSitsUnderThem) {
    for (const std::string& name : engine::Synth::names()) {
        SCOPED_TRACE(name);
        const engine::PcmClip& clip = played(name);
        if (clip.music) {
            // a theme's whole-track RMS, 6 to 10 dB under the effects, measured on the mono sum of its sides
            ASSERT_EQ(clip.channels, 2);
            double sum = 0;
            for (size_t i = 0; i + 1 < clip.samples.size(); i += 2) {
                const double mono = (double(clip.samples[i]) + clip.samples[i + 1]) / 2;
                sum += mono * mono;
            }
            // Dividing by half the sample count averages over frames. With the effects at -17
            // dBFS, the limits place a theme between -27 and -23 dBFS.
            const double below = kEffectsLoudness - dbfs(sum / double(clip.samples.size() / 2));
            EXPECT_GE(below, 6.0);
            EXPECT_LE(below, 10.0);
        } else {
            // Allows -20 to -14 dBFS.
            EXPECT_NEAR(effectLoudness(clip), kEffectsLoudness, 3.0);
        }
    }
}

TEST_F(RecipeFile, PitchMovesEveryNoteButKeepsTheLength) {
    use(R"([beep]
[[beep.voice]]
wave = "triangle"
note = "A4"
duration = 0.5
attack = 0.001
decay = 0
sustain = 1
release = 0.001
)");
    auto crossings = [](const engine::PcmClip& c) {
        int n = 0;
        // Only the first half second is counted, where a tone makes as many crossings as its
        // frequency in Hz.
        for (size_t i = 1; i < 22050 && i < c.samples.size(); ++i) n += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
        return n;
    };
    // 2^(7/12) is about 1.498, seven semitones, which takes 440 Hz to 659 Hz.
    engine::PcmClip base = engine::Synth::render("beep"), up = engine::Synth::render("beep", std::exp2(7 / 12.0));
    EXPECT_NEAR(crossings(base), 440, 3);
    EXPECT_NEAR(crossings(up), 659, 3) << "a fifth up";
    // A clip merely played faster would be shorter by the same factor; equal sizes rule that out.
    EXPECT_EQ(base.samples.size(), up.samples.size());
    EXPECT_THROW(engine::Synth::render("beep", 0), std::runtime_error);
}

TEST_F(RecipeFile, AScorePlaysItsSectionsInTheOrderOfItsForm) {
    // Two one-bar sections at 60 bpm: A sounds a tone on its first beat, B only rests; the form A B A.
    use(R"(scores = ["score.toml"])");
    // The recipe names the score by file name alone, so it is written into the directory of path_.
    // It appears only after use() has run, so setRecipeFile must not need it yet. Section B gives
    // the drum no line, and a closing bar line adds no further bar; both have to be accepted.
    std::ofstream(path_.parent_path() / "score.toml") << R"([song]
tempo = 60
meter = 2
form = ["A", "B", "A"]
[song.instrument.tone]
wave = "sine"
attack = 0.001
decay = 0
sustain = 1
release = 0.001
legato = 1
[song.instrument.drum]
wave = "noise"
attack = 0.001
decay = 0.01
release = 0.001
[song.section.A]
tone = "A4 - |"
drum = "x - |"
[song.section.B]
tone = "- - | "
)";
    engine::PcmClip clip = engine::Synth::render("song");
    // Removed before the assertions, since a failing ASSERT leaves the test at once.
    std::filesystem::remove(path_.parent_path() / "score.toml");
    EXPECT_TRUE(clip.music);
    EXPECT_TRUE(clip.loop);
    // Three sections of one bar, with two beats of one second each, make 6 s.
    ASSERT_EQ(clip.samples.size(), 6u * 44100u);
    const size_t s = 44100;
    EXPECT_GT(rms(clip, 1000, s - 1000), 5000.0);          // A, beat 1
    EXPECT_LT(rms(clip, s + 1000, 4 * s - 1000), 1.0);     // A beat 2, and B
    EXPECT_GT(rms(clip, 4 * s + 1000, 5 * s - 1000), 5000.0);  // A again
    // The score file is already gone, so the answer has to come from what the render loaded.
    EXPECT_EQ(engine::Synth::names(), std::vector<std::string>{"song"});
}

TEST_F(RecipeFile, MalformedScoresAreRejectedWithTheSoundsName) {
    // A valid start with a two-beat bar and two instruments, left open inside section A so that a
    // case only adds part lines. The last two cases write a whole score, as their fault lies in
    // the form or in an instrument.
    const std::string head = "[s]\nmeter = 2\nform = [\"A\"]\n[s.instrument.t]\nwave = \"sine\"\n[s.instrument.u]\n"
                             "wave = \"sine\"\n[s.section.A]\n";
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"a bar too long", head + "t = \"C4 C4 C4 | C4 C4\"\n"},
        {"parts of unequal length", head + "t = \"C4 C4 |\"\nu = \"C4 C4 | C4 C4\"\n"},
        {"an unknown instrument", head + "v = \"C4 C4\"\n"},
        {"a repeat with no bar before", head + "t = \"% | C4 C4\"\n"},
        {"a pitched hit without a note", head + "t = \"x x\"\n"},
        {"a section the form names but nobody wrote", "[s]\nform = [\"Z\"]\n[s.instrument.t]\n[s.section.A]\n"},
        {"notes given to an instrument", "[s]\nform = [\"A\"]\n[s.instrument.t]\nnotes = [\"C4\"]\n[s.section.A]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        use(R"(scores = ["bad.toml"])");
        std::ofstream(path_.parent_path() / "bad.toml") << c.text;
        try {
            engine::Synth::render("s");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("\"s\""), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(path_.parent_path() / "bad.toml");
}

// Two parts, one after the other: a tone panned left for the first half second, one panned right for the
// second. The same recipe unpanned is the mono reference.
TEST_F(RecipeFile, PannedPartsStandApartAndTheMonoSumKeepsItsLevel) {
    // Only the pans vary. The first voice has ended by 0.47 s and the second starts at 0.5 s, so
    // the level ratio between the sides can be measured for one voice at a time.
    auto recipe = [](double leftPan, double rightPan) {
        return "[duo]\nlength = 1\n"
               "[[duo.voice]]\nwave = \"sine\"\nfreq = 440\nduration = 0.45\nattack = 0.01\nsustain = 1\n"
               "release = 0.02\ngain = 0.4\npan = " + std::to_string(leftPan) + "\n"
               "[[duo.voice]]\nwave = \"saw\"\nfreq = 330\nstart = 0.5\nduration = 0.45\nattack = 0.01\n"
               "sustain = 1\nrelease = 0.02\ngain = 0.3\nlowpass = 3000\necho = 0.1\npan = " +
               std::to_string(rightPan) + "\n";
    };
    use(recipe(0, 0));
    const engine::PcmClip mono = engine::Synth::render("duo");
    use(recipe(-0.6, 0.4));
    const engine::PcmClip stereo = engine::Synth::render("duo");
    ASSERT_EQ(mono.channels, 1);
    ASSERT_EQ(stereo.channels, 2);
    const size_t frames = mono.samples.size();
    ASSERT_EQ(stereo.samples.size(), 2 * frames);
    EXPECT_FLOAT_EQ(stereo.length(), mono.length());

    int worst = 0;
    for (size_t i = 0; i < frames; ++i) {
        const int sum = stereo.samples[2 * i] + stereo.samples[2 * i + 1];
        // The side gains 1 - pan and 1 + pan add up to 2 whatever the pan, so left plus right is
        // compared with twice the mono sample.
        worst = std::max(worst, std::abs(sum - 2 * mono.samples[i]));
    }
    EXPECT_LE(worst, 2) << "(L + R) / 2 is the mono mix, to the rounding of each side";

    auto sideRms = [&](size_t side, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(stereo.samples[2 * i + side]) * stereo.samples[2 * i + side];
        return std::sqrt(sum / double(to - from));
    };
    const size_t s = 44100;
    // gains 1 -+ pan: 1.6 / 0.4 for the first part, 0.6 / 1.4 for the second
    EXPECT_NEAR(sideRms(0, s / 20, s * 4 / 10) / sideRms(1, s / 20, s * 4 / 10), 1.6 / 0.4, 0.05);
    // 0.55 to 0.9 s lies within the held part of the second voice, clear of its attack and
    // release.
    EXPECT_NEAR(sideRms(1, s * 11 / 20, s * 9 / 10) / sideRms(0, s * 11 / 20, s * 9 / 10), 1.4 / 0.6, 0.05);
}

TEST(Synth, TheThemesLeadAndPadStandOnTheirOwnSides) {
    for (const char* name : {"music_menu", "music_play", "music_play2"}) {
        SCOPED_TRACE(name);
        const engine::PcmClip& clip = played(name);
        ASSERT_EQ(clip.channels, 2);
        // Left and right carry different parts: far from the same signal, and neither side silent.
        double ll = 0, rr = 0, lr = 0;
        for (size_t i = 0; i + 1 < clip.samples.size(); i += 2) {
            const double l = clip.samples[i], r = clip.samples[i + 1];
            ll += l * l, rr += r * r, lr += l * r;
        }
        // 1 would mean the same signal on both sides apart from its level, 0 two unrelated ones.
        // The level is left out here and compared separately below.
        const double correlation = lr / std::sqrt(ll * rr);
        EXPECT_LT(correlation, 0.95);
        EXPECT_GT(correlation, 0.2) << "still one piece of music, not two";
        EXPECT_NEAR(10 * std::log10(ll / rr), 0, 3) << "dB between the sides";
    }
}

// The music the game plays is made as it plays, in the pieces the audio device asks for: the same
// samples as rendering it whole, through every piece size, across the loop's seam and round again.
TEST(Synth, MusicMadeAsItPlaysIsTheRenderedMusicSampleForSample) {
    for (const char* name : {"music_menu", "music_play", "music_play2"}) {
        SCOPED_TRACE(name);
        const engine::PcmClip rendered = engine::Synth::render(name);
        const engine::PcmClip kept = engine::ClipCache::get(name);
        // A kept theme carries a source in place of samples, so its length and frame count have to
        // be right without any samples to count.
        ASSERT_TRUE(kept.source) << "the game keeps no rendered music";
        EXPECT_TRUE(kept.samples.empty());
        EXPECT_EQ(kept.frames(), rendered.frames());
        EXPECT_EQ(kept.channels, rendered.channels);
        EXPECT_EQ(kept.loop, rendered.loop);
        EXPECT_EQ(kept.music, rendered.music);
        EXPECT_FLOAT_EQ(kept.length(), rendered.length());

        const size_t ch = size_t(rendered.channels), frames = rendered.frames();
        auto reader = kept.source->open();
        std::vector<int16_t> piece;
        size_t at = 0, mismatched = 0, firstMismatch = 0;
        // Odd sizes, a device's 1024, and one larger than the synthesiser's own blocks.
        const size_t sizes[] = {1, 1024, 777, 9000, 4096, 3};
        // Goes a third of a round past the seam. One cycle of the six sizes takes 14901 frames and
        // a theme of 60 s has over 2.6 million, so each size is tried at many positions.
        for (size_t k = 0; at < frames + frames / 3; ++k) {
            const size_t n = sizes[k % std::size(sizes)];
            piece.resize(n * ch);
            reader->read(piece.data(), n);
            for (size_t f = 0; f < n; ++f, ++at)
                for (size_t c = 0; c < ch; ++c)
                    if (piece[f * ch + c] != rendered.samples[(at % frames) * ch + c] && mismatched++ == 0)
                        firstMismatch = at;
        }
        EXPECT_EQ(mismatched, 0u) << "the first at frame " << firstMismatch << " of " << frames;
    }
}
