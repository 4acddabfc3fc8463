#include "platform/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {

struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
};

// Every sound the game plays, with the length it is meant to have.
constexpr Expected kSounds[] = {
    {"select", 0.05f, 0.25f}, {"chain", 0.4f, 0.7f},    {"thaw", 0.2f, 0.8f},        {"power1", 0.3f, 1.2f},
    {"power2", 0.3f, 1.0f},   {"power3", 0.2f, 0.8f},   {"click", 0.25f, 0.35f},     {"win", 1.2f, 2.0f},
    {"lose", 0.9f, 1.6f},     {"star", 0.3f, 1.2f},     {"tick", 0.02f, 0.2f},       {"notice", 0.3f, 1.2f},
    {"prize", 0.5f, 1.5f},    {"spin", 0.5f, 2.0f},     {"music_menu", 8.0f, 16.0f}, {"music_play", 8.0f, 16.0f},
    {"clock_tick", 0.9f, 1.1f},
};

int peak(const engine::PcmClip& c) {
    int p = 0;
    for (int16_t s : c.samples) p = std::max(p, std::abs(int(s)));
    return p;
}

double rms(const engine::PcmClip& c, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(c.samples[i]) * c.samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Points the synth at a recipe written by the test and back at the game's own file afterwards.
class RecipeFile : public ::testing::Test {
protected:
    void use(const std::string& text) {
        std::ofstream(path_) << text;
        engine::Synth::setRecipeFile(path_);
    }
    void TearDown() override {
        engine::Synth::setRecipeFile(std::filesystem::path(PLUMTANGLE_SOURCE_ASSETS) / "sounds.toml");
        std::filesystem::remove(path_);
    }
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("plumtangle-synth-" + std::to_string(::getpid()) + ".toml");
};

}  // namespace

TEST(Synth, EverySoundIsAudibleUnclippedAndAsLongAsIntended) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        engine::PcmClip clip = engine::Synth::render(e.name);
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_GE(clip.length(), e.minSeconds);
        EXPECT_LE(clip.length(), e.maxSeconds);
        EXPECT_GT(peak(clip), 32767 / 20) << "too quiet to hear";
        EXPECT_LT(peak(clip), 32767) << "the mix reaches full scale and clips";
        EXPECT_EQ(clip.loop, std::string_view(e.name).starts_with("music_"));
    }
}

TEST(Synth, NamesAreExactlyTheGamesSounds) {
    std::vector<std::string> expected;
    for (const Expected& e : kSounds) expected.emplace_back(e.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(engine::Synth::names(), expected);
}

TEST(Synth, RendersTheSameSamplesEveryTime) {
    for (const char* name : {"thaw", "power2", "spin", "music_play"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::Synth::render(name).samples, engine::Synth::render(name).samples);
    }
}

TEST(Synth, MusicJoinsItsEndToItsStartWithoutAClick) {
    for (const char* name : {"music_menu", "music_play"}) {
        SCOPED_TRACE(name);
        engine::PcmClip clip = engine::Synth::render(name);
        int largestStep = 0;
        for (size_t i = 1; i < clip.samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
        EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), largestStep);
    }
}

TEST(Synth, UnknownNameThrows) {
    EXPECT_THROW(engine::Synth::render("no_such_sound"), std::runtime_error);
    EXPECT_THROW(engine::Synth::render(""), std::runtime_error);
}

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
    ASSERT_GE(clip.samples.size(), 2 * second + second / 2);
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
        return n;
    };
    // half a second of A4 makes 440 zero crossings, of A5 880; the rest beat is silent
    EXPECT_NEAR(crossings(0, second / 2), 440, 3);
    EXPECT_LT(rms(clip, second / 2 + 500, 2 * second - 10), 1.0);
    EXPECT_NEAR(crossings(2 * second, 2 * second + second / 2), 880, 3);
}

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
    EXPECT_LT(rms(clip, 22050, 44100), 1.0) << "the rest before the note stays silent";
}

TEST_F(RecipeFile, MalformedRecipesAreRejectedWithTheSoundsName) {
    const char* cases[] = {
        "[s]\n[[s.voice]]\nwave = \"banjo\"\nfreq = 440\n",
        "[s]\n[[s.voice]]\nnotes = [\"H4\"]\n",
        "[s]\n[[s.voice]]\nnotes = [\"C4:x\"]\n",
        "[s]\n[[s.voice]]\nfreq = 440\nrelase = 0.2\n",
        "[s]\n[[s.voice]]\nwave = \"sine\"\n",
        "[s]\n[[s.voice]]\nfreq = 440\nattack = -1\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        use(text);
        try {
            engine::Synth::render("s");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("\"s\""), std::string::npos) << e.what();
        }
    }
    use("[s\nbroken");
    EXPECT_THROW(engine::Synth::names(), std::runtime_error);
}
