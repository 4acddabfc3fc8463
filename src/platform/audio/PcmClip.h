#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Interleaved signed 16-bit samples, ready for the audio device.
struct PcmClip {
    std::vector<int16_t> samples;
    int sampleRate = 44100;
    int channels = 1;
    bool loop = false;        // the end joins the start without a seam
    bool music = false;       // plays on the music bus (its own volume), otherwise on the effects bus
    bool ducksMusic = false;  // a sting: the music steps back while it plays

    float length() const {
        if (sampleRate <= 0 || channels <= 0) return 0.0f;
        return float(samples.size() / size_t(channels)) / float(sampleRate);
    }
};

}  // namespace engine
