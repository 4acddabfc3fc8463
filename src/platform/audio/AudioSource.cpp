#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/ClipCache.h"
#include "platform/core/Engine.h"

namespace engine {

// A copy (a template spawn) starts silent: the voices belong to the original.
AudioSource::AudioSource(const AudioSource& o)
    : Cloneable(o), clip(o.clip), loop(o.loop), playOnEnable(o.playOnEnable), pitch(o.pitch), pan(o.pan), volume_(o.volume_),
      mute_(o.mute_) {}

AudioDevice* AudioSource::device() const { return object().engine().audio(); }

double AudioSource::now() const {
    if (AudioDevice* d = device()) return d->now();
    return object().engine().clock().unscaledTime;
}

AudioSource::Voice AudioSource::startVoice(const std::string& name, bool looping, float scale) {
    Voice v;
    v.start = now();
    v.loop = looping;
    v.scale = scale;
    AudioDevice* d = device();
    if (d && d->wantsSamples()) {
        // Music rendered ahead on a worker may not be done when a scene starts: played aloud, it comes in
        // once it is rather than holding the frame (and the picture) for the rest of the render. A
        // captured run, mixed in step with the game clock, waits as before and sounds the same each time.
        if (d->isOpen() && ClipCache::rendering(name, pitch)) {
            v.length = ClipCache::length(name);
            v.waiting = true;
            v.name = name;
            v.pitch = pitch;
            v.pan = pan;
            wakeAfterUnscaled(kRenderPollSeconds);
            return v;
        }
        const PcmClip& pcm = ClipCache::get(name, pitch);
        v.length = pcm.length();
        v.id = d->play(name, pcm, mute_ ? 0.f : volume_ * scale, looping, true, pan);
    } else {
        // nothing will be heard: the length is all that counts, and the clip is not rendered for it
        v.length = ClipCache::length(name);
        if (d) v.id = d->playSilent(name, v.length, looping, pan);
    }
    return v;
}

bool AudioSource::alive(const Voice& v) const {
    if (v.start < 0) return false;
    if (AudioDevice* d = device(); d && v.id >= 0) return d->isPlaying(v.id);
    return v.loop ? v.length > 0 : now() - v.start < v.length;
}

void AudioSource::play() {
    if (AudioDevice* d = device(); d && main_.id > 0) d->stop(main_.id);
    main_ = startVoice(clip, loop, 1);
}

void AudioSource::playOneShot(const std::string& name, float volumeScale) {
    std::erase_if(shots_, [this](const Voice& v) { return !alive(v); });
    shots_.push_back(startVoice(name, false, volumeScale));
}

void AudioSource::stop() {
    AudioDevice* d = device();
    if (d && main_.id > 0) d->stop(main_.id);
    for (const Voice& v : shots_)
        if (d && v.id > 0) d->stop(v.id);
    main_ = Voice{};
    shots_.clear();
}

bool AudioSource::isPlaying() const { return main_.start >= 0 && alive(main_); }

float AudioSource::clipLength() const { return clip.empty() ? 0.f : ClipCache::length(clip); }

void AudioSource::applyVolume() {
    AudioDevice* d = device();
    if (!d) return;
    if (main_.id > 0) d->setVoiceVolume(main_.id, mute_ ? 0.f : volume_ * main_.scale);
    for (const Voice& v : shots_)
        if (v.id > 0) d->setVoiceVolume(v.id, mute_ ? 0.f : volume_ * v.scale);
}

void AudioSource::setMute(bool m) {
    mute_ = m;
    applyVolume();
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    applyVolume();
}

void AudioSource::onEnable() {
    if (playOnEnable && !clip.empty()) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onFrame() {
    if (!main_.waiting) return;
    if (ClipCache::rendering(main_.name, main_.pitch)) {
        wakeAfterUnscaled(kRenderPollSeconds);
        return;
    }
    main_.waiting = false;
    AudioDevice* d = device();
    if (!d || !d->wantsSamples()) return;
    const PcmClip& pcm = ClipCache::get(main_.name, main_.pitch);
    main_.length = pcm.length();
    main_.id = d->play(main_.name, pcm, mute_ ? 0.f : volume_ * main_.scale, main_.loop, true, main_.pan);
}

}  // namespace engine
