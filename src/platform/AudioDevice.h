#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/PcmClip.h"

struct Mix_Chunk;

namespace engine {

struct PlayedSound {
    std::string name;
    double atTime = 0;
};

// The sound output. Until open() succeeds (or when there is no sound device) it runs silent: plays
// still get voices that count as playing for the clip's length, so timing logic behaves the same.
// While recording, every play request is kept in played() for headless runs and tests.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the mixer at 44.1 kHz, 16-bit stereo. False (and one log line) when no device opens.
    bool open();
    void close();
    bool isOpen() const { return open_; }

    // Voice ids start at 1; 0 means nothing plays (the mixer ran out of channels).
    int play(std::string_view name, const PcmClip& clip, float volume = 1, bool loop = false);
    void stop(int voice);
    void stopAll();
    bool isPlaying(int voice) const;
    void setVoiceVolume(int voice, float volume);

    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    const std::vector<PlayedSound>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

    // The time stamped on recorded plays and used to end silent voices: the game clock when set,
    // otherwise seconds since this device was made.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    double now() const;

    static AudioDevice* current() { return current_; }
    static void setCurrent(AudioDevice* device) { current_ = device; }

private:
    struct Chunk;
    struct Voice {
        int channel = -1;  // -1: a silent voice
        double endsAt = 0;  // silent voices only; infinity when looping
        Mix_Chunk* chunk = nullptr;
    };
    Chunk* chunkFor(std::string_view name, const PcmClip& clip);
    const Voice* live(int voice) const;

    bool open_ = false;
    bool startedAudio_ = false;
    bool recording_ = false;
    int nextVoice_ = 1;
    std::unordered_map<std::string, std::unique_ptr<Chunk>> chunks_;
    std::unordered_map<int, Voice> voices_;
    std::vector<int> channelOwner_;  // voice id last started on each mixer channel
    std::vector<PlayedSound> played_;
    std::function<double()> clock_;
    std::chrono::steady_clock::time_point born_ = std::chrono::steady_clock::now();
    static inline AudioDevice* current_ = nullptr;
};

}  // namespace engine
