#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/PcmClip.h"

namespace engine {

struct PlayedSound {
    std::string name;
    double atTime = 0;
    float pan = 0;
};

// The sound output: the game's Mixer behind an SDL audio device. Until open() succeeds (or when there is no
// sound device) it runs silent: plays still get voices that count as playing for the clip's length, so timing
// logic behaves the same. While recording, every play request is kept in played() for headless runs and
// tests; while capturing, a silent device mixes what would be heard in step with its clock (see pump()).
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the device at 44.1 kHz, 16-bit stereo. False (and one log line) when no device opens.
    bool open();
    // Plays go to the mixer from now on, as on an open device, but the device itself is opened by
    // startDevice(): opening one can take a tenth of a second (ALSA without a card), which a window
    // should not spend before its first picture. What plays meanwhile is heard from its start once
    // the device runs; should none open, it goes on silent as if open() had failed.
    void openLater();
    // Opens the device openLater() promised; does nothing otherwise. False when none opens.
    bool startDevice();
    void close();
    bool isOpen() const { return open_; }

    // Voice ids start at 1; 0 means the clip could not be prepared. A clip that `stays` outlives the device
    // (ClipCache's do) and is played from its own samples; any other is copied once per content. `pan` as
    // for Mixer::play.
    int play(std::string_view name, const PcmClip& clip, float volume = 1, bool loop = false, bool stays = false,
             float pan = 0);
    // Whether plays need the samples: false for a silent device that is not capturing, which only keeps time.
    bool wantsSamples() const { return onMixer(); }
    // A play that only keeps time, for a device that does not want samples.
    int playSilent(std::string_view name, float seconds, bool loop = false, float pan = 0);
    void stop(int voice);
    void stopAll();
    bool isPlaying(int voice) const;
    void setVoiceVolume(int voice, float volume);

    // The music and effects volumes (0..1); a clip says which bus it plays on.
    void setBusVolume(AudioBus bus, float volume) { mixer_.setBusVolume(bus, volume); }
    float busVolume(AudioBus bus) const { return mixer_.busVolume(bus); }

    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    const std::vector<PlayedSound>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

    // Capture: a device that is not open mixes its voices into a stereo buffer up to its clock's time at every
    // pump() (and before every change to the voices), so a headless run can be listened to afterwards.
    void setCapturing(bool on);
    void pump();
    const std::vector<int16_t>& captured() const { return captured_; }  // interleaved stereo at 44.1 kHz
    // A 16-bit stereo WAV of what was captured; false (with the reason in *error) when the file cannot be
    // written, which then leaves no file of that name behind.
    bool writeCapture(const std::filesystem::path& path, std::string* error = nullptr) const;

    // The time stamped on recorded plays and used to end silent voices: the game clock when set,
    // otherwise seconds since this device was made.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    double now() const;

    // The current engine's device (Engine::setAudio), or null when it has none.
    static AudioDevice* current();

private:
    struct Voice {
        int mixerVoice = 0;  // 0: not on the mixer
        double endsAt = 0;   // silent voices; infinity when looping
    };
    std::shared_ptr<const Mixer::Clip> clipFor(std::string_view name, const PcmClip& clip, bool stays);
    bool onMixer() const { return open_ || capturing_; }
    static void fill(void* device, uint8_t* stream, int bytes);
    uint32_t device_ = 0;  // SDL's id of the open device

    Mixer mixer_;
    bool open_ = false;
    bool pending_ = false;  // open_, waiting for startDevice()
    bool startedAudio_ = false;
    bool recording_ = false;
    bool capturing_ = false;
    long long capturedUpTo_ = -1;  // the clock's frame the capture has reached; -1 before it starts
    std::vector<int16_t> captured_;
    int nextVoice_ = 1;
    std::unordered_map<std::string, std::shared_ptr<const Mixer::Clip>> clips_;
    std::unordered_map<int, Voice> voices_;
    std::vector<PlayedSound> played_;
    std::function<double()> clock_;
    std::chrono::steady_clock::time_point born_ = std::chrono::steady_clock::now();
};

}  // namespace engine
