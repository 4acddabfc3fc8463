/*
 * Tests sound at two levels: the AudioDevice, which hands out voice ids and may run with or
 * without real output, and the Mixer, which sums prepared clips into 16-bit stereo at 44100 frames
 * a second. Without output, voices end by a clock the tests can set, so durations are checked
 * without waiting. The mixer tests render blocks straight into memory and compare their loudness
 * with the level computed from a sine of known amplitude.
 */
#include "platform/audio/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/audio/ClipCache.h"
#include "platform/core/Engine.h"
#include "platform/storage/Log.h"

using engine::AudioDevice;
using engine::Engine;
using engine::Log;
using engine::PcmClip;

namespace {

// Channels are interleaved and carry the same signal, so half a second at 22050 is 11025 frames,
// and twice as many samples in stereo.
PcmClip tone(float seconds, int rate = 22050, int channels = 1) {
    PcmClip c;
    c.sampleRate = rate;
    c.channels = channels;
    size_t frames = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            c.samples.push_back(static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i))));
    return c;
}

// Opens the mixer with the given SDL audio driver for the test's lifetime.
struct DriverScope {
    // SDL reads this variable when its audio starts, so the scope must exist before the device is
    // opened. The old value is copied because setting the variable may invalidate the pointer.
    explicit DriverScope(const char* driver) {
        const char* old = SDL_getenv("SDL_AUDIODRIVER");
        saved = old ? old : "";
        SDL_setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverScope() { SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1); }
    std::string saved;
};

}  // namespace

TEST(AudioDevice, SilentVoicesLastTheClipLengthAndPlaysAreRecorded) {
    double t = 10;
    Engine eng;
    AudioDevice& dev = eng.setAudio(std::make_unique<AudioDevice>());
    // With no device open, voices are timed by this clock alone, and assigning t is all it takes
    // to move them on.
    dev.setClock([&] { return t; });
    dev.setRecording(true);
    ASSERT_FALSE(dev.isOpen());

    PcmClip half = tone(0.5f);
    int a = dev.play("select", half, 1, false);
    t = 10.25;
    int music = dev.play("music_play", tone(0.1f), 0.5f, true);
    // Starts at 10.25 and so lasts until 10.75: at 10.5 the first voice of the same clip is over
    // and this one is not. Ids belong to plays, not to clips.
    int b = dev.play("select", half);
    EXPECT_TRUE(a && music && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(dev.isPlaying(a));
    t = 10.5;
    EXPECT_FALSE(dev.isPlaying(a)) << "over after its 0.5 s";
    EXPECT_TRUE(dev.isPlaying(b));
    t = 100;
    EXPECT_FALSE(dev.isPlaying(b));
    EXPECT_TRUE(dev.isPlaying(music)) << "a loop plays until stopped";
    dev.stop(music);
    EXPECT_FALSE(dev.isPlaying(music));
    EXPECT_FALSE(dev.isPlaying(12345));

    ASSERT_EQ(AudioDevice::current(), &dev);
    const auto& played = AudioDevice::current()->played();
    // The list holds the three starts in order; stopping a voice takes nothing out of it.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].name, "select");
    EXPECT_DOUBLE_EQ(played[0].atTime, 10);
    EXPECT_EQ(played[1].name, "music_play");
    EXPECT_DOUBLE_EQ(played[2].atTime, 10.25);
}

TEST(AudioDevice, WithoutASoundDeviceItRunsSilentAndSaysSoOnce) {
    DriverScope driver("no_such_driver");
    Log::Capture log;
    AudioDevice dev;
    EXPECT_FALSE(dev.open());
    EXPECT_FALSE(dev.isOpen());
    EXPECT_EQ(log.count("running silent"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    int v = dev.play("click", tone(0.3f));
    EXPECT_TRUE(dev.isPlaying(v));
    // Playing on the silent device must not log again, or each sound effect would add a line.
    EXPECT_EQ(log.lines().size(), 1u);
}

// A window opens its device after the first picture: what started before is heard from its start once
// the device runs, and without a device it goes on silent as after a failed open.
TEST(AudioDevice, ADeviceOpenedLaterPlaysWhatStartedBeforeItOrGoesOnSilent) {
    for (const auto& [name, opens] : {std::pair{"dummy", true}, std::pair{"no_such_driver", false}}) {
        SCOPED_TRACE(name);
        DriverScope driver(name);
        Log::Capture log;
        double t = 0;
        AudioDevice dev;
        dev.setClock([&] { return t; });
        dev.openLater();
        // Between openLater and startDevice the device already counts as open, so plays are queued
        // in the mixer instead of being timed by the clock.
        EXPECT_TRUE(dev.isOpen() && dev.wantsSamples()) << "plays go to the mixer";
        const int music = dev.play("music", tone(0.5f), 1, true);
        const int click = dev.play("click", tone(0.3f));
        ASSERT_NE(music, 0);
        ASSERT_NE(click, 0);
        t = 1;
        // The clock is well past the click's 0.3 s, but nothing has drawn samples from the mixer
        // yet, so the voice is still waiting at its start.
        EXPECT_TRUE(dev.isPlaying(click)) << "nothing is heard before the device runs";
        EXPECT_EQ(log.lines().size(), 0u) << "no device opened yet";
        EXPECT_EQ(dev.startDevice(), opens);
        EXPECT_EQ(dev.isOpen(), opens);
        EXPECT_TRUE(dev.isPlaying(music));
        if (!opens) {
            // Once opening fails the clock rules again: the click began at 0 and the time is 1, so
            // it has ended, while the loop goes on.
            EXPECT_FALSE(dev.isPlaying(click)) << "a silent voice ends by its clock";
        }
        EXPECT_EQ(log.count("running silent"), opens ? 0u : 1u);
        EXPECT_EQ(dev.startDevice(), opens) << "opened once";
        EXPECT_EQ(log.count("running silent"), opens ? 0u : 1u);
    }
}

TEST(AudioDevice, PlaysConvertedClipsOnTheMixer) {
    DriverScope driver("dummy");
    AudioDevice dev;
    ASSERT_TRUE(dev.open()) << SDL_GetError();
    // The two clips differ in rate and channel count, so at least one must be converted. Two
    // seconds is long enough that neither ends by itself during the checks.
    PcmClip mono = tone(2.0f, 22050, 1), stereo = tone(2.0f, 44100, 2);
    int a = dev.play("a", mono, 0.8f, false);
    int b = dev.play("b", stereo, 1, true);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_TRUE(dev.isPlaying(a));
    EXPECT_TRUE(dev.isPlaying(b));
    dev.setVoiceVolume(b, 0.1f);
    dev.stop(a);
    EXPECT_FALSE(dev.isPlaying(a));
    EXPECT_TRUE(dev.isPlaying(b));

    // More voices than the mixer starts with: every one of them gets a channel.
    std::vector<int> many;
    for (int i = 0; i < 40; ++i) many.push_back(dev.play("a", mono));
    for (int v : many) {
        EXPECT_NE(v, 0);
        EXPECT_TRUE(dev.isPlaying(v));
    }
    dev.stopAll();
    EXPECT_FALSE(dev.isPlaying(b));
    // A stopped voice's channel is reused; the old id must not report the new sound.
    int c = dev.play("a", mono);
    EXPECT_TRUE(dev.isPlaying(c));
    EXPECT_FALSE(dev.isPlaying(many.front()));
    dev.close();
    EXPECT_FALSE(dev.isOpen());
}

namespace {

using engine::AudioBus;
using engine::Mixer;

// A steady sine on the given bus: every window of it has the same level, so gains show directly.
PcmClip steady(float seconds, bool music, float amplitude = 0.25f) {
    PcmClip c;
    c.music = music;
    c.loop = music;
    // At 441 Hz a cycle is exactly 100 frames, so a one-second clip holds whole cycles and loops
    // without a jump.
    for (size_t i = 0; i < size_t(seconds * 44100); ++i)
        c.samples.push_back(int16_t(amplitude * 32767 * std::sin(2 * M_PI * 441.0 * double(i) / 44100.0)));
    return c;
}

// Averages over both sides, two samples to a frame. The window must lie inside the buffer, as
// nothing here checks it.
double rmsOf(const std::vector<int16_t>& stereo, size_t fromFrame, size_t frames) {
    double sum = 0;
    for (size_t i = 2 * fromFrame; i < 2 * (fromFrame + frames); ++i) sum += double(stereo[i]) * stereo[i];
    return std::sqrt(sum / double(2 * frames));
}

std::vector<int16_t> run(Mixer& m, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    // Mixes in blocks as a device would, the last one shorter: 22050 frames are 21 blocks of 1024
    // and one of 546. The mixer keeps its voices between calls, so successive runs continue one
    // timeline.
    for (size_t at = 0; at < frames; at += 1024) m.mix(out.data() + 2 * at, std::min<size_t>(1024, frames - at));
    return out;
}

}  // namespace

TEST(Mixer, TenChainSoundsAtOnceAreLimitedNotClipped) {
    Mixer m;
    const PcmClip& chain = engine::ClipCache::get("chain");
    ASSERT_FALSE(chain.samples.empty());
    // The plain sum of ten would run far past full scale.
    int rawPeak = 0;
    for (int16_t s : chain.samples) rawPeak = std::max(rawPeak, 10 * std::abs(int(s)));
    ASSERT_GT(rawPeak, 2 * 32767);
    auto clip = m.prepare(chain, true);
    // Playing in place means the samples must outlive the voices. Tests that prepare a temporary
    // clip leave out the second argument.
    EXPECT_EQ(clip->samples, chain.samples.data()) << "a cached clip is played in place, not copied";
    for (int i = 0; i < 10; ++i) m.play(clip, 1, false);
    // The extra frames give the voices room to finish, which the voice count at the end relies on.
    std::vector<int16_t> out = run(m, chain.samples.size() + 4096);
    int peak = 0;
    size_t atCeiling = 0;
    const int ceiling = int(Mixer::kCeiling * 32767);
    for (int16_t s : out) {
        peak = std::max(peak, std::abs(int(s)));
        atCeiling += std::abs(int(s)) >= ceiling;
    }
    // One step above the ceiling is allowed for rounding.
    EXPECT_LE(peak, ceiling + 1) << "the limiter lets a peak through";
    EXPECT_GT(peak, ceiling * 3 / 4) << "the mix should still be loud";
    // A hard clip would flatten many samples onto the ceiling; the limiter's gain is down before the peaks.
    EXPECT_LT(atCeiling, out.size() / 1000);
    EXPECT_EQ(m.voiceCount(), 0u) << "finished voices leave the mixer";
}

TEST(Mixer, BusVolumesScaleTheirOwnBusOnly) {
    struct Case {
        const char* name;
        float music, effects;
    };
    for (const Case c : {Case{"music halved", 0.5f, 1}, Case{"effects off", 1, 0}, Case{"both low", 0.2f, 0.4f}}) {
        SCOPED_TRACE(c.name);
        for (bool musicClip : {true, false}) {
            Mixer m;
            m.setBusVolume(AudioBus::Music, c.music);
            m.setBusVolume(AudioBus::Effects, c.effects);
            m.play(m.prepare(steady(1, musicClip)), 1, true);
            std::vector<int16_t> out = run(m, 22050);
            // A sine's RMS is its peak divided by the square root of 2, here about 5792; music at
            // 0.5 should give about 2896. The clip's music flag decides which of the two volumes
            // applies.
            const double expected = 0.25 * 32767 / std::sqrt(2.0) * (musicClip ? c.music : c.effects);
            // The first quarter second is left out, so a gain that settles gradually does not
            // count. The tolerance is a fixed amount, about 166, because a relative one would be
            // zero when a bus is off.
            EXPECT_NEAR(rmsOf(out, 11025, 11025), expected, 0.02 * 32767 * 0.25 + 2);
        }
    }
}

TEST(Mixer, MusicStepsBackWhileAStingPlaysAndComesBackAfter) {
    Mixer m;
    m.play(m.prepare(steady(1, true)), 1, true);
    PcmClip sting;  // silent, so only the music is measured
    sting.ducksMusic = true;
    // One second of silence: the voice has to be present and running for the music to be lowered,
    // but adds nothing to the measured level.
    sting.samples.assign(44100, 0);
    std::vector<int16_t> before = run(m, 22050);
    const double level = rmsOf(before, 11025, 11025);
    m.play(m.prepare(sting), 1, false);
    std::vector<int16_t> during = run(m, 44100);
    // Compared in decibels, half a second into the sting, when the gain has had time to drop.
    EXPECT_NEAR(20 * std::log10(rmsOf(during, 22050, 11025) / level), 20 * std::log10(Mixer::kDuckGain), 0.5);
    // Two seconds are mixed and only the stretch from 1.5 s is measured, leaving the music time to
    // rise again.
    std::vector<int16_t> after = run(m, 88200);
    EXPECT_NEAR(rmsOf(after, 66150, 11025), level, level * 0.03) << "the music comes back once the sting is over";

    // An ordinary effect does not duck.
    m.play(m.prepare(steady(0.5f, false, 0)), 1, false);
    std::vector<int16_t> plain = run(m, 11025);
    EXPECT_NEAR(rmsOf(plain, 5000, 6000), level, level * 0.03);
}

TEST(AudioDevice, CaptureMixesWhatASilentDeviceWouldPlayInStepWithItsClock) {
    double t = 0;
    AudioDevice dev;
    dev.setClock([&] { return t; });
    dev.setCapturing(true);
    // Capture begins here at time 0; each later pump mixes the frames for the time since the last,
    // 11025 at 0.25 s and the rest at 1 s.
    dev.pump();
    int v = dev.play("tone", steady(0.5f, false));
    t = 0.25;
    dev.pump();
    EXPECT_TRUE(dev.isPlaying(v));
    t = 1.0;
    dev.pump();
    ASSERT_EQ(dev.captured().size(), 2u * 44100u);
    EXPECT_NEAR(rmsOf(dev.captured(), 100, 20000), 0.25 * 32767 / std::sqrt(2.0), 100);
    // The clip ends at frame 22050, so this window starts a little after it.
    EXPECT_LT(rmsOf(dev.captured(), 23000, 20000), 1.0) << "silent once the clip is over";
    EXPECT_FALSE(dev.isPlaying(v));

    const auto path = std::filesystem::temp_directory_path() / "plumtangle-capture-test.wav";
    ASSERT_TRUE(dev.writeCapture(path));
    // A 44-byte WAV header, then four bytes a frame: two channels of 16 bits.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 4u * 44100u);
    std::filesystem::remove(path);
}

TEST(Mixer, APannedVoiceMovesBetweenTheSidesAndKeepsTheMonoSum) {
    const double centre = 0.25 * 32767 / std::sqrt(2.0);  // the steady sine's RMS on each side, unpanned
    for (float pan : {-1.f, -0.5f, 0.f, 0.3f, 1.f}) {
        SCOPED_TRACE(pan);
        Mixer m;
        m.play(m.prepare(steady(1, false)), 1, false, pan);
        std::vector<int16_t> out = run(m, 22050);
        double l = 0, r = 0, sum = 0;
        for (size_t f = 11025; f < 22050; ++f) {
            const double a = out[2 * f], b = out[2 * f + 1];
            // The third sum squares the average of the two sides, which is what a mono listener
            // would hear.
            l += a * a, r += b * b, sum += (a + b) / 2 * (a + b) / 2;
        }
        const double n = 11025;
        // The sides are scaled by 1 - pan and 1 + pan: a pan of 0.3 gives 0.7 and 1.3, whose
        // average is still 1. At -1 the left doubles and the right falls silent, so the tolerance
        // needs its fixed part.
        EXPECT_NEAR(std::sqrt(l / n), centre * (1 - pan), 2 + centre * 0.01);
        EXPECT_NEAR(std::sqrt(r / n), centre * (1 + pan), 2 + centre * 0.01);
        EXPECT_NEAR(std::sqrt(sum / n), centre, 2 + centre * 0.01) << "the mono sum stays as loud";
    }
}
