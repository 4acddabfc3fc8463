#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Samples made as they are played instead of held (long music): every reader opened gives the clip's
// samples from its first frame on, and past the last frame starts over at the first.
class PcmSource {
public:
    class Reader {
    public:
        virtual ~Reader() = default;
        // The next `frames` frames, interleaved.
        virtual void read(int16_t* out, size_t frames) = 0;
    };
    virtual ~PcmSource() = default;
    virtual std::unique_ptr<Reader> open() const = 0;
};

// Interleaved signed 16-bit samples, ready for the audio device; or, with `source`, the means to make
// them as they play.
struct PcmClip {
    std::vector<int16_t> samples;
    std::shared_ptr<const PcmSource> source;
    size_t sourceFrames = 0;  // the length of what `source` makes
    int sampleRate = 44100;
    int channels = 1;
    bool loop = false;        // the end joins the start without a seam
    bool music = false;       // plays on the music bus (its own volume), otherwise on the effects bus
    bool ducksMusic = false;  // a sting: the music steps back while it plays

    // The clip with every sample in `samples`: a streamed one made whole.
    PcmClip whole() const {
        PcmClip out = *this;
        if (!source) return out;
        out.source.reset();
        out.samples.resize(sourceFrames * size_t(channels > 0 ? channels : 1));
        source->open()->read(out.samples.data(), sourceFrames);
        return out;
    }
    size_t frames() const { return source ? sourceFrames : channels > 0 ? samples.size() / size_t(channels) : 0; }
    float length() const {
        if (sampleRate <= 0 || channels <= 0) return 0.0f;
        return float(frames()) / float(sampleRate);
    }
};

}  // namespace engine
