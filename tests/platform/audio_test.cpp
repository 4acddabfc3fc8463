#include "platform/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/log.h"

using engine::AudioDevice;
using engine::Log;
using engine::PcmClip;

namespace {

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
    AudioDevice dev;
    dev.setClock([&] { return t; });
    dev.setRecording(true);
    AudioDevice::setCurrent(&dev);
    ASSERT_FALSE(dev.isOpen());

    PcmClip half = tone(0.5f);
    int a = dev.play("select", half, 1, false);
    t = 10.25;
    int music = dev.play("music_play", tone(0.1f), 0.5f, true);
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
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].name, "select");
    EXPECT_DOUBLE_EQ(played[0].atTime, 10);
    EXPECT_EQ(played[1].name, "music_play");
    EXPECT_DOUBLE_EQ(played[2].atTime, 10.25);
    AudioDevice::setCurrent(nullptr);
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
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AudioDevice, PlaysConvertedClipsOnTheMixer) {
    DriverScope driver("dummy");
    AudioDevice dev;
    ASSERT_TRUE(dev.open()) << SDL_GetError();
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
