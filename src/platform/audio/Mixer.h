#pragma once
// The game's own mixer: voices summed in floating point on two buses (effects and music, each with its
// volume), the music ducked while a sting plays, and a look-ahead limiter on the sum, so that many sounds at
// once get quieter together instead of clipping. The audio device calls mix() from its thread; everything
// else may be called from the game's thread at the same time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/PcmClip.h"

namespace engine {

enum class AudioBus { Effects, Music };

class Mixer {
public:
    // Samples at the mixer's rate, mono or stereo, and the clip's routing. The samples are the clip's own
    // copy, or those of a PcmClip that outlives the mixer (a borrowed clip).
    struct Clip {
        std::vector<int16_t> own;
        const int16_t* samples = nullptr;
        std::shared_ptr<const PcmSource> source;  // instead of samples: made as the voice plays
        size_t frameCount = 0;
        int channels = 1;
        AudioBus bus = AudioBus::Effects;
        bool ducksMusic = false;
        size_t frames() const { return frameCount; }
    };

    static constexpr float kCeiling = 0.891f;   // -1 dBFS: the limiter's highest output
    static constexpr float kDuckGain = 0.355f;  // -9 dB: the music under a sting

    explicit Mixer(int rate = 44100);

    int rate() const { return rate_; }
    // The clip converted to the mixer's rate (linear interpolation) and layout; null for an empty clip. With
    // `borrow`, a clip already at the mixer's rate is played from its own samples, which must then outlive
    // the mixer: long music is not held twice.
    std::shared_ptr<const Clip> prepare(const PcmClip& clip, bool borrow = false) const;

    // Voice ids start at 1. `pan` places the voice from -1 (left) to 1 (right); the two sides' gains are
    // 1 - pan and 1 + pan, so the mono sum stays as loud wherever it sits.
    int play(std::shared_ptr<const Clip> clip, float volume, bool loop, float pan = 0);
    void stop(int voice);
    void stopAll();
    bool isPlaying(int voice) const;
    void setVolume(int voice, float volume);
    size_t voiceCount() const;

    void setBusVolume(AudioBus bus, float volume);  // 0..1
    float busVolume(AudioBus bus) const;

    // Fills `frames` stereo frames (interleaved) and moves every voice on.
    void mix(int16_t* out, size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const Clip> clip;
        size_t pos = 0;  // frames played
        bool loop = false;
        float target = 1, gain = 1;
        float left = 1, right = 1;  // the pan's gains
        std::unique_ptr<PcmSource::Reader> reader;  // a clip made as it plays
    };

    int rate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
    float busTarget_[2] = {1, 1}, busGain_[2] = {1, 1};
    float duck_ = 1;
    float gainStep_, duckAttack_, duckRelease_;
    std::vector<float> sum_, musicGain_, effectsGain_;  // per mix() call, kept to spare the audio thread allocations
    std::vector<int16_t> made_;  // what a voice's reader made for this call

    // Look-ahead limiter: the output is the input delayed by kLook - 1 frames, times a gain that is the
    // running mean of the lowest gain needed over the last kLook frames (with a slow release), so the gain is
    // down before a peak arrives and never above what that peak needs.
    static constexpr size_t kLook = 64;
    float limitRelease_;
    float delayL_[kLook] = {}, delayR_[kLook] = {};
    float need_[kLook], box_[kLook];
    size_t needing_ = 0;  // entries of need_ below 1: while none is, the lowest is 1 without a search
    double boxSum_ = double(kLook);
    float held_ = 1;
    size_t at_ = 0;
};

}  // namespace engine
