/*
 * Checks how clips are rendered and cached, and how long a source counts as playing. The fixture
 * gives its engine a recording device whose clock is the engine's own unscaled time, so a clip
 * runs out as frames are stepped, not as real time passes. The last test steps frames in the same
 * way with no device at all.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/audio/sound.h"

using namespace engine;

namespace {

TEST(ClipCache, RendersOnceAndKnowsTheClickLength) {
    const PcmClip& a = ClipCache::get("click");
    const PcmClip& b = ClipCache::get("click");
    EXPECT_EQ(&a, &b);
    EXPECT_GE(a.length(), 0.25f);
    EXPECT_LE(a.length(), 0.35f);
    EXPECT_EQ(ClipCache::length("no such recipe"), 0);

    // One clip per pitch, pitches a thousandth apart sharing it; the length does not depend on it.
    const PcmClip& up = ClipCache::get("click", 2);
    // The first clip is still in use here, so its reference has to survive another clip being
    // added.
    EXPECT_NE(&up, &a);
    EXPECT_EQ(&ClipCache::get("click", 2.0004f), &up);
    EXPECT_EQ(up.samples.size(), a.samples.size());
    EXPECT_NE(up.samples, a.samples);
}

// A recording, never opened device: plays are kept and silent voices last their clip's length.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_.setRecording(true);
        device_.setClock([this] { return engine_.clock().unscaledTime; });
    }
    void run(float seconds) {
        // The small allowance keeps float rounding from adding a step: 0.1 s gives two frames, and
        // 0.12 s rounds up to three.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) engine_.frame(0.05f);
    }

    Engine engine_;
    // Must stay below engine_: members are built in order of declaration, and this one calls into
    // the engine, which takes ownership of the device.
    AudioDevice& device_ = engine_.setAudio(std::make_unique<AudioDevice>());
};

TEST_F(AudioSourceTest, PlayIsRecordedAndLastsTheClip) {
    auto& src = engine_.create("button").add<AudioSource>("click");
    EXPECT_NEAR(src.clipLength(), ClipCache::length("click"), 1e-6f);
    src.play();
    ASSERT_EQ(device_.played().size(), 1u);
    EXPECT_EQ(device_.played()[0].name, "click");
    EXPECT_TRUE(src.isPlaying());
    src.setMute(true);  // muting silences, it does not stop
    EXPECT_TRUE(src.isPlaying());
    run(src.clipLength() + 0.1f);
    EXPECT_FALSE(src.isPlaying());
    src.playOneShot("select");
    EXPECT_EQ(device_.played().back().name, "select");
    EXPECT_FALSE(src.isPlaying());  // one-shots are not the source's clip
}

TEST_F(AudioSourceTest, LoopingMusicStopsWhenSwitchedOffAndPlaysOnEnable) {
    SceneObject& o = engine_.create("SoundEff");
    auto& music = o.add<AudioSource>("music_play", 1, true);
    music.play();
    run(5);
    EXPECT_TRUE(music.isPlaying());
    music.setEnabled(false);
    EXPECT_FALSE(music.isPlaying());

    device_.clearPlayed();
    SceneObject& jingle = engine_.create("jingle");
    // Switched off before the source is added, so playOnEnable is already set when the object
    // first becomes active.
    jingle.setActive(false);
    auto& j = jingle.add<AudioSource>("click");
    j.playOnEnable = true;
    EXPECT_TRUE(device_.played().empty());
    jingle.setActive(true);
    ASSERT_EQ(device_.played().size(), 1u);
}

TEST(AudioSourceSilent, WithoutADeviceLengthsAndTimingStillHold) {
    ASSERT_EQ(AudioDevice::current(), nullptr);
    Engine e;
    auto& src = e.create("s").add<AudioSource>("click");
    src.play();
    EXPECT_TRUE(src.isPlaying());
    // Half a second in all, past the 0.35 s that the click may last at most.
    for (int i = 0; i < 30; ++i) e.frame(1 / 60.f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_GT(src.clipLength(), 0);
}

}  // namespace
