#pragma once
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"

namespace engine {

class AudioDevice;

// Plays synthesised clips (a Synth recipe name such as "click") through its engine's audio device,
// or silently when there is none; lengths and playing state are kept either way. Switching the
// source off or hiding its object stops it.
class AudioSource : public Cloneable<AudioSource, Behaviour> {
public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName, float vol = 1, bool looping = false)
        : clip(std::move(clipName)), loop(looping), volume_(vol) {}
    AudioSource(const AudioSource& o);

    std::string clip;
    bool loop = false;
    bool playOnEnable = false;
    // Frequency factor for what the source starts next (2: an octave up); the clip is rendered at that pitch,
    // so its length stays.
    float pitch = 1;
    // Where what the source starts next sits between the speakers, -1 (left) to 1 (right).
    float pan = 0;

    void play();  // the clip from its beginning, replacing what this source played
    void playOneShot(const std::string& name, float volumeScale = 1);  // over everything else
    void playOneShot() { playOneShot(clip); }
    void stop();  // the clip and every one-shot of this source
    bool isPlaying() const;  // the main clip, not one-shots
    float clipLength() const;  // seconds; 0 for an unknown recipe

    bool mute() const { return mute_; }
    void setMute(bool m);  // silences without stopping: playing state and position go on
    float volume() const { return volume_; }
    void setVolume(float v);

    void onEnable() override;
    void onDisable() override;
    // Starts the main clip once its render ahead is done (see play()).
    void onFrame() override;

private:
    // How often a clip waiting for its render looks whether it is done.
    static constexpr double kRenderPollSeconds = 0.05;
    struct Voice {
        int id = -1;        // the device's voice, -1 without a device
        double start = -1;  // -1: nothing started
        float length = 0;
        bool loop = false;
        float scale = 1;
        bool waiting = false;  // counts as playing while its clip is rendered; heard once it is
        std::string name;      // of the clip it waits for
        float pitch = 1;
        float pan = 0;
    };
    Voice startVoice(const std::string& name, bool looping, float scale);
    bool alive(const Voice& v) const;
    void applyVolume();
    double now() const;
    AudioDevice* device() const;  // its engine's sound output, null when it has none

    float volume_ = 1;
    bool mute_ = false;
    Voice main_;
    std::vector<Voice> shots_;
};

}  // namespace engine
