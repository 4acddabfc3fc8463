/*
 * Plays sound clips through SDL_mixer and tracks each play by a voice id. play() converts a clip
 * to the device format through chunkFor(), starts it on a mixer channel and notes the voice as
 * that channel's owner. Channels are reused, so stop(), isPlaying() and setVoiceVolume() first ask
 * live() whether an id still stands for the sound it was given for. Without an open device a voice
 * is just an end time compared with now(). Converted clips stay in chunks_ until close(), because
 * the mixer plays straight from their buffers.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/log.h"

namespace engine {

namespace {

constexpr int kChannels = 32;
constexpr int kMaxChannels = 128;

uint64_t contentHash(const PcmClip& clip) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the samples and format
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(clip.sampleRate));
    mix(static_cast<uint64_t>(clip.channels));
    for (int16_t s : clip.samples) mix(static_cast<uint16_t>(s));
    return h;
}

// Maps 0..1 to the mixer's 0..128: 0.5 gives 64, and 1.5 is clamped to 128.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

}  // namespace

// A clip converted once to the device's format.
struct AudioDevice::Chunk {
    // chunk.abuf points into this buffer, so it must not be resized once the chunk is set up.
    std::vector<Uint8> data;
    Mix_Chunk chunk{};
};

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    close();
    if (current_ == this) current_ = nullptr;
}

double AudioDevice::now() const {
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - born_).count();
}

bool AudioDevice::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("audio: no sound device (") + SDL_GetError() + "), running silent");
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::warning(std::string("audio: no sound device (") + Mix_GetError() + "), running silent");
        // Undoes the SDL_InitSubSystem above, since startedAudio_ is still false and close() would
        // not.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    startedAudio_ = true;
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelOwner_.assign(kChannels, 0);
    voices_.clear();  // silent voices do not carry over to the device
    return true;
}

void AudioDevice::close() {
    if (open_) {
        // Halting comes before chunks_ is cleared, as the mixer reads from those buffers while a
        // channel plays.
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    chunks_.clear();
    voices_.clear();
    channelOwner_.clear();
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedAudio_ = false;
    open_ = false;
}

AudioDevice::Chunk* AudioDevice::chunkFor(std::string_view name, const PcmClip& clip) {
    std::string key(name);
    // Length and hash are part of the key, so a name given different samples gets its own chunk.
    key += '#' + std::to_string(clip.samples.size()) + '#' + std::to_string(contentHash(clip));
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.get();

    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The opened format can differ from the requested one, so clips convert to what the mixer
    // reports.
    Mix_QuerySpec(&freq, &format, &channels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(std::max(1, clip.channels)), clip.sampleRate,
                          format, static_cast<Uint8>(channels), freq) < 0) {
        Log::warning("audio: cannot convert " + std::string(name) + ": " + SDL_GetError());
        return nullptr;
    }
    auto c = std::make_unique<Chunk>();
    size_t bytes = clip.samples.size() * sizeof(int16_t);
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place and may need room to grow: 2000 bytes with a len_mult of 4 take 8000.
    c->data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    if (bytes) std::memcpy(c->data.data(), clip.samples.data(), bytes);
    if (cvt.needed) {
        cvt.buf = c->data.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::warning("audio: cannot convert " + std::string(name) + ": " + SDL_GetError());
            return nullptr;
        }
        c->data.resize(static_cast<size_t>(cvt.len_cvt));
    } else {
        c->data.resize(bytes);
    }
    c->chunk.allocated = 0;  // the buffer is ours, not the mixer's
    c->chunk.abuf = c->data.data();
    c->chunk.alen = static_cast<Uint32>(c->data.size());
    c->chunk.volume = MIX_MAX_VOLUME;
    return chunks_.emplace(std::move(key), std::move(c)).first->second.get();
}

int AudioDevice::play(std::string_view name, const PcmClip& clip, float volume, bool loop) {
    // Noted before anything can fail, so plays that return 0 are recorded too.
    if (recording_) played_.push_back({std::string(name), now()});
    // Ended voices otherwise stay until stopped or until their channel is reused; this sweep drops
    // them once the map passes 256.
    if (voices_.size() > 256) std::erase_if(voices_, [&](const auto& kv) { return !live(kv.first); });
    if (!open_) {
        int id = nextVoice_++;
        voices_[id] = {-1, loop ? std::numeric_limits<double>::infinity() : now() + clip.length(), nullptr};
        return id;
    }
    Chunk* c = chunkFor(name, clip);
    if (!c || c->data.empty()) return 0;
    int channel = Mix_PlayChannel(-1, &c->chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(channelOwner_.size()) < kMaxChannels) {
        // Doubles 32 to 64 to 128; with all 128 busy a further play returns 0.
        int more = static_cast<int>(channelOwner_.size()) * 2;
        Mix_AllocateChannels(more);
        channelOwner_.resize(static_cast<size_t>(more), 0);
        channel = Mix_PlayChannel(-1, &c->chunk, loop ? -1 : 0);
    }
    if (channel < 0) return 0;
    // Set on every play, because a reused channel keeps its last volume.
    Mix_Volume(channel, mixVolume(volume));
    int id = nextVoice_++;
    if (int old = channelOwner_[static_cast<size_t>(channel)]) voices_.erase(old);
    channelOwner_[static_cast<size_t>(channel)] = id;
    voices_[id] = {channel, 0, &c->chunk};
    return id;
}

const AudioDevice::Voice* AudioDevice::live(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    const Voice& v = it->second;
    if (v.channel < 0) return now() < v.endsAt ? &v : nullptr;
    // A channel that finished may already carry a newer voice.
    if (channelOwner_[static_cast<size_t>(v.channel)] != voice) return nullptr;
    if (!Mix_Playing(v.channel) || Mix_GetChunk(v.channel) != v.chunk) return nullptr;
    return &v;
}

bool AudioDevice::isPlaying(int voice) const { return live(voice) != nullptr; }

// The id of a finished voice leaves the channel alone, so stopping it late cannot cut off a newer
// sound there.
void AudioDevice::stop(int voice) {
    if (const Voice* v = live(voice); v && v->channel >= 0) Mix_HaltChannel(v->channel);
    voices_.erase(voice);
}

void AudioDevice::stopAll() {
    // channelOwner_ keeps its old ids; live() looks in voices_ first, so they no longer match
    // anything.
    if (open_) Mix_HaltChannel(-1);
    voices_.clear();
}

void AudioDevice::setVoiceVolume(int voice, float volume) {
    if (const Voice* v = live(voice); v && v->channel >= 0) Mix_Volume(v->channel, mixVolume(volume));
}

}  // namespace engine
