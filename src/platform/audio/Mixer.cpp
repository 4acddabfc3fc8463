#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine {

namespace {

// Per-sample factor of a one-pole glide that covers about 63 % of the way in `seconds`.
float glide(double seconds, int rate) { return float(1.0 - std::exp(-1.0 / (seconds * rate))); }

// std::lrint's rounding (to nearest, ties to even) for |x| < 2^22, without a call into the maths library:
// 1.5 * 2^23 added puts the sum where a float's step is 1, so the addition rounds.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float");
float nearest(float x) {
    constexpr float kShift = 12582912.f;
    return (x + kShift) - kShift;
}

}  // namespace

Mixer::Mixer(int rate)
    : rate_(rate), gainStep_(glide(0.01, rate)), duckAttack_(glide(0.04, rate)), duckRelease_(glide(0.35, rate)),
      limitRelease_(glide(0.12, rate)) {
    std::fill(std::begin(need_), std::end(need_), 1.f);
    std::fill(std::begin(box_), std::end(box_), 1.f);
}

std::shared_ptr<const Mixer::Clip> Mixer::prepare(const PcmClip& pcm, bool borrow) const {
    if (pcm.source) {
        if (pcm.sourceFrames == 0 || pcm.sampleRate <= 0 || pcm.channels < 1) return nullptr;
        if (pcm.sampleRate == rate_ && pcm.channels <= 2) {
            auto clip = std::make_shared<Clip>();
            clip->channels = pcm.channels;
            clip->bus = pcm.music ? AudioBus::Music : AudioBus::Effects;
            clip->ducksMusic = pcm.ducksMusic;
            clip->source = pcm.source;
            clip->frameCount = pcm.sourceFrames;
            return clip;
        }
        // At another rate or layout it is made whole once, and converted as any clip is.
        return prepare(pcm.whole(), false);
    }
    const int channels = std::clamp(pcm.channels, 1, 2);
    if (pcm.samples.empty() || pcm.sampleRate <= 0 || pcm.channels < 1) return nullptr;
    auto clip = std::make_shared<Clip>();
    clip->channels = channels;
    clip->bus = pcm.music ? AudioBus::Music : AudioBus::Effects;
    clip->ducksMusic = pcm.ducksMusic;
    const size_t inFrames = pcm.samples.size() / size_t(pcm.channels);
    auto in = [&](size_t frame, int ch) { return pcm.samples[frame * size_t(pcm.channels) + size_t(ch)]; };
    if (pcm.sampleRate == rate_ && borrow && pcm.channels <= 2) {
        clip->samples = pcm.samples.data();
        clip->frameCount = inFrames;
        return clip;
    }
    std::vector<int16_t>& out = clip->own;
    if (pcm.sampleRate == rate_) {
        out.reserve(inFrames * size_t(channels));
        for (size_t f = 0; f < inFrames; ++f)
            for (int ch = 0; ch < channels; ++ch) out.push_back(in(f, ch));
        clip->samples = out.data();
        clip->frameCount = inFrames;
        return clip;
    }
    const double step = double(pcm.sampleRate) / rate_;
    const size_t outFrames = size_t(double(inFrames) / step);
    out.reserve(outFrames * size_t(channels));
    for (size_t f = 0; f < outFrames; ++f) {
        const double x = double(f) * step;
        const size_t i = size_t(x);
        const double t = x - double(i);
        const size_t j = i + 1 < inFrames ? i + 1 : (pcm.loop ? 0 : i);
        for (int ch = 0; ch < channels; ++ch)
            out.push_back(int16_t(std::lrint(in(i, ch) + (in(j, ch) - in(i, ch)) * t)));
    }
    clip->samples = out.data();
    clip->frameCount = outFrames;
    return clip;
}

int Mixer::play(std::shared_ptr<const Clip> clip, float volume, bool loop, float pan) {
    std::lock_guard guard(mutex_);
    const int id = nextId_++;
    if (!clip || clip->frames() == 0) return id;  // nothing to hear: over at once
    const float v = std::clamp(volume, 0.f, 1.f);
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
    std::unique_ptr<PcmSource::Reader> reader = clip->source ? clip->source->open() : nullptr;
    voices_.push_back({id, std::move(clip), 0, loop, v, v, 1 - p, 1 + p, std::move(reader)});
    return id;
}

void Mixer::stop(int voice) {
    std::lock_guard guard(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void Mixer::stopAll() {
    std::lock_guard guard(mutex_);
    voices_.clear();
}

bool Mixer::isPlaying(int voice) const {
    std::lock_guard guard(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

void Mixer::setVolume(int voice, float volume) {
    std::lock_guard guard(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice) v.target = std::clamp(volume, 0.f, 1.f);
}

size_t Mixer::voiceCount() const {
    std::lock_guard guard(mutex_);
    return voices_.size();
}

void Mixer::setBusVolume(AudioBus bus, float volume) {
    std::lock_guard guard(mutex_);
    busTarget_[int(bus)] = std::clamp(volume, 0.f, 1.f);
}

float Mixer::busVolume(AudioBus bus) const {
    std::lock_guard guard(mutex_);
    return busTarget_[int(bus)];
}

void Mixer::mix(int16_t* out, size_t frames) {
    std::lock_guard guard(mutex_);
    sum_.assign(frames * 2, 0.f);
    // The duck follows whether a sting sounds; it moves per frame, so it is worked out before the voices.
    bool sting = std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip->ducksMusic; });
    std::vector<float>& musicGain = musicGain_;
    std::vector<float>& effectsGain = effectsGain_;
    musicGain.resize(frames);
    effectsGain.resize(frames);
    // With no sting and every gain where one more step leaves it (at its target, or as near as a float
    // step gets), the gains are the same for every frame: one step stands for all of them.
    const float busStep[2] = {busGain_[0] + (busTarget_[0] - busGain_[0]) * gainStep_,
                              busGain_[1] + (busTarget_[1] - busGain_[1]) * gainStep_};
    const float duckStep = duck_ + (1.f - duck_) * (1.f < duck_ ? duckAttack_ : duckRelease_);
    const bool steady = !sting && busStep[0] == busGain_[0] && busStep[1] == busGain_[1] && duckStep == duck_;
    if (steady) {
        std::fill(musicGain.begin(), musicGain.end(), busGain_[int(AudioBus::Music)] * duck_);
        std::fill(effectsGain.begin(), effectsGain.end(), busGain_[int(AudioBus::Effects)]);
    }
    for (size_t f = 0; f < (steady ? 0 : frames); ++f) {
        if (sting) {
            // a sting that ends inside this buffer lets the music come back from that frame on
            sting = std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
                return v.clip->ducksMusic && (v.loop || v.pos + f < v.clip->frames());
            });
        }
        const float duckTarget = sting ? kDuckGain : 1.f;
        duck_ += (duckTarget - duck_) * (duckTarget < duck_ ? duckAttack_ : duckRelease_);
        for (int b = 0; b < 2; ++b) busGain_[b] += (busTarget_[b] - busGain_[b]) * gainStep_;
        musicGain[f] = busGain_[int(AudioBus::Music)] * duck_;
        effectsGain[f] = busGain_[int(AudioBus::Effects)];
    }
    constexpr float scale = 1.f / 32768.f;
    for (Voice& v : voices_) {
        const Clip& c = *v.clip;
        const std::vector<float>& bus = c.bus == AudioBus::Music ? musicGain : effectsGain;
        const size_t total = c.frames();
        const int16_t* made = nullptr;
        if (v.reader) {
            // What this call plays of it, made now; the reader starts over where the clip does.
            const size_t n = v.loop ? frames : std::min(frames, total > v.pos ? total - v.pos : 0);
            made_.resize(n * size_t(c.channels));
            v.reader->read(made_.data(), n);
            made = made_.data();
        }
        // The voice's state in locals: the sum is written through a float pointer that could be its gain.
        float* sum = sum_.data();
        const size_t channels = size_t(c.channels);
        const float target = v.target, step = gainStep_, left = v.left, right = v.right;
        float gain = v.gain;
        // a gain one step leaves where it is stays there: the frames then do not wait on each other
        const bool gliding = gain + (target - gain) * step != gain;
        size_t pos = v.pos;
        for (size_t f = 0; f < frames; ++f) {
            if (pos >= total) {
                if (!v.loop) break;
                pos = 0;
            }
            if (gliding) gain += (target - gain) * step;
            const float g = gain * bus[f] * scale;
            const int16_t* s = made ? made + f * channels : c.samples + pos * channels;
            sum[2 * f] += s[0] * g * left;
            sum[2 * f + 1] += s[channels - 1] * g * right;
            ++pos;
        }
        v.gain = gain;
        v.pos = pos;
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= v.clip->frames(); });

    for (size_t f = 0; f < frames; ++f) {
        const float l = sum_[2 * f], r = sum_[2 * f + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float need = peak > kCeiling ? kCeiling / peak : 1.f;
        needing_ += size_t(need < 1.f) - size_t(need_[at_] < 1.f);
        need_[at_] = need;
        float lowest = 1.f;
        if (needing_ > 0)
            for (float n : need_) lowest = std::min(lowest, n);
        held_ = std::min(lowest, held_ + (1.f - held_) * limitRelease_);
        boxSum_ += double(held_) - double(box_[at_]);
        box_[at_] = held_;
        delayL_[at_] = l;
        delayR_[at_] = r;
        const size_t oldest = (at_ + 1) % kLook;  // the frame that came in kLook - 1 frames ago
        const float g = float(std::min(1.0, boxSum_ / double(kLook)));
        const float outL = std::clamp(delayL_[oldest] * g, -kCeiling, kCeiling);
        const float outR = std::clamp(delayR_[oldest] * g, -kCeiling, kCeiling);
        out[2 * f] = int16_t(nearest(outL * 32767.f));
        out[2 * f + 1] = int16_t(nearest(outR * 32767.f));
        at_ = oldest;
    }
}

}  // namespace engine
