/*
 * Plays sound clips through a mixer that an SDL audio device pulls from, and carries on silently
 * when there is no device. Opening has two stages: openLater marks the device open so that sounds
 * can already be put on the mixer, and startDevice does the SDL work. Every voice also records its
 * end time, so after a failed start isPlaying can answer from the clock alone. With capturing on
 * and no device open, pump renders the mixer up to the current time into a buffer that can be
 * saved as a WAV file.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/storage/OutputFile.h"
#include "platform/storage/Log.h"

namespace engine {

AudioDevice* AudioDevice::current() {
    Engine* e = Engine::current();
    return e ? e->audio() : nullptr;
}

namespace {

uint64_t contentHash(const PcmClip& clip) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the samples and format
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(clip.sampleRate));
    mix(static_cast<uint64_t>(clip.channels));
    // The flags take one bit each, giving 3 when both are set, so equal samples with different
    // flags get a prepared clip of their own.
    mix(uint64_t(clip.music) | uint64_t(clip.ducksMusic) << 1);
    for (int16_t s : clip.samples) mix(static_cast<uint16_t>(s));
    return h;
}

}  // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    close();
}

double AudioDevice::now() const {
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - born_).count();
}

// SDL calls this from its audio thread. The length comes in bytes and a stereo frame takes 4, so
// 4096 bytes are 1024 frames.
void AudioDevice::fill(void* device, uint8_t* stream, int bytes) {
    static_cast<AudioDevice*>(device)->mixer_.mix(reinterpret_cast<int16_t*>(stream),
                                                 size_t(bytes) / (2 * sizeof(int16_t)));
}

bool AudioDevice::open() {
    openLater();
    return startDevice();
}

void AudioDevice::openLater() {
    if (open_) return;
    open_ = pending_ = true;
    voices_.clear();  // silent voices do not carry over to the device
    mixer_.stopAll();
}

bool AudioDevice::startDevice() {
    if (!pending_) return open_;
    // Cleared before trying, so a failed start is not repeated until openLater is called again.
    pending_ = false;
    // No device after all: what was put on the mixer goes on as silent voices, which end by their clock.
    auto silent = [this] {
        open_ = false;
        mixer_.stopAll();
        for (auto& [id, v] : voices_) v.mixerVoice = 0;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("audio: no sound device (") + SDL_GetError() + "), running silent");
        return silent();
    }
    // No format changes allowed: SDL converts to whatever the hardware wants, the mixer always sees 44.1 kHz.
    SDL_AudioSpec want{};
    want.freq = mixer_.rate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        Log::warning(std::string("audio: no sound device (") + SDL_GetError() + "), running silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return silent();
    }
    startedAudio_ = true;
    // SDL opens a device paused; the callback starts pulling sound only after this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::close() {
    // Closing the device first ends the callback before the mixer and the clips are emptied.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    pending_ = false;
    mixer_.stopAll();
    clips_.clear();
    voices_.clear();
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedAudio_ = false;
    open_ = false;
}

// Finds or prepares the mixer's form of a clip. Keys made from an address save hashing every
// sample, but such a clip has to keep its content unchanged, or the earlier prepared form is
// returned. A clip that cannot be prepared is not cached, so the next play tries again.
std::shared_ptr<const Mixer::Clip> AudioDevice::clipFor(std::string_view name, const PcmClip& clip, bool stays) {
    std::string key(name);
    // a clip that stays is known by where it lives; any other by what it holds
    if (clip.source) key += '@' + std::to_string(reinterpret_cast<uintptr_t>(clip.source.get()));
    else if (stays) key += '@' + std::to_string(reinterpret_cast<uintptr_t>(clip.samples.data()));
    else key += '#' + std::to_string(clip.samples.size()) + '#' + std::to_string(contentHash(clip));
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    auto prepared = mixer_.prepare(clip, stays);
    if (prepared) clips_.emplace(std::move(key), prepared);
    return prepared;
}

int AudioDevice::play(std::string_view name, const PcmClip& clip, float volume, bool loop, bool stays,
                      float pan) {
    // Capture is brought up to now before the mixer changes, so the new sound starts at its own
    // moment and not back at the last pump.
    pump();
    if (recording_) played_.push_back({std::string(name), now(), pan});
    if (voices_.size() > 256) std::erase_if(voices_, [&](const auto& kv) { return !isPlaying(kv.first); });
    Voice v{0, loop ? std::numeric_limits<double>::infinity() : now() + clip.length()};
    if (onMixer()) {
        auto prepared = clipFor(name, clip, stays);
        if (!prepared) {
            // While open, a clip that cannot be prepared gets no voice and 0 is returned;
            // otherwise it goes on as a silent voice that ends by its length.
            if (open_) return 0;
        } else {
            v.mixerVoice = mixer_.play(std::move(prepared), volume, loop, pan);
        }
    }
    const int id = nextVoice_++;
    voices_[id] = v;
    return id;
}

int AudioDevice::playSilent(std::string_view name, float seconds, bool loop, float pan) {
    if (recording_) played_.push_back({std::string(name), now(), pan});
    if (voices_.size() > 256) std::erase_if(voices_, [&](const auto& kv) { return !isPlaying(kv.first); });
    const int id = nextVoice_++;
    voices_[id] = {0, loop ? std::numeric_limits<double>::infinity() : now() + seconds};
    return id;
}

bool AudioDevice::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (open_) return it->second.mixerVoice && mixer_.isPlaying(it->second.mixerVoice);
    return now() < it->second.endsAt;
}

void AudioDevice::stop(int voice) {
    pump();
    if (auto it = voices_.find(voice); it != voices_.end()) {
        if (it->second.mixerVoice) mixer_.stop(it->second.mixerVoice);
        voices_.erase(it);
    }
}

void AudioDevice::stopAll() {
    pump();
    mixer_.stopAll();
    voices_.clear();
}

void AudioDevice::setVoiceVolume(int voice, float volume) {
    pump();
    if (auto it = voices_.find(voice); it != voices_.end() && it->second.mixerVoice)
        mixer_.setVolume(it->second.mixerVoice, volume);
}

void AudioDevice::setCapturing(bool on) {
    capturing_ = on;
    // -1 means no start yet: the first pump sets it to the current time and mixes nothing. Turning
    // capture off leaves the samples for writeCapture.
    capturedUpTo_ = -1;
    if (on) captured_.clear();
}

void AudioDevice::pump() {
    if (!capturing_ || open_) return;
    // The target comes from the absolute time, so rounding does not add up. At 44100 Hz, going
    // from 10 s to 10.5 s moves it from 441000 to 463050: 22050 frames, or 44100 samples.
    const long long target = std::llround(now() * mixer_.rate());
    if (capturedUpTo_ < 0) capturedUpTo_ = target;
    if (target <= capturedUpTo_) return;
    const size_t frames = size_t(target - capturedUpTo_);
    const size_t at = captured_.size();
    captured_.resize(at + 2 * frames);
    mixer_.mix(captured_.data() + at, frames);
    capturedUpTo_ = target;
}

bool AudioDevice::writeCapture(const std::filesystem::path& path, std::string* error) const {
    std::string f;
    auto u32 = [&](uint32_t v) { f.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.append(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = uint32_t(captured_.size() * sizeof(int16_t));
    const uint32_t rate = uint32_t(mixer_.rate());
    f.reserve(44 + data);
    f.append("RIFF", 4);
    // The size after the first 8 bytes: 36 header bytes plus the samples. One second at 44100 Hz
    // has 176400 data bytes, so 176436 goes here.
    u32(36 + data);
    f.append("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    f.append("data", 4);
    u32(data);
    for (int16_t s : captured_) u16(uint16_t(s));  // little-endian hosts only, as the game's targets are
    return OutputFile::writeWhole(path.string(), f, error);
}

}  // namespace engine
