/*
 * Plays clips through SDL_mixer, with a fallback to SDL's dummy driver when no sound card opens.
 * Open sets up the mixer and a shared table of reserved channels, LoadClip wraps decoded chunks,
 * and CreateSource hands each source a weak reference to the table. A source takes a reserved
 * channel at its first Play and gives it back when destroyed, while one-shots run on the
 * unreserved channels. Destroying the device drops the table first, which turns the remaining
 * sources silent.
 */
#include "platform/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

namespace platform::audio {

namespace {

constexpr int kFrequency = 48000;
constexpr int kChannelCount = 2;
// Sample frames per mixing buffer: 1024 at 48000 Hz is about 21 ms.
constexpr int kChunkSize = 1024;

// Maps 0..1 to SDL_mixer's 0..128, rounding to nearest: 0.7 gives 89.6 + 0.5, cut to 90.
// Out-of-range volumes are clamped here.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class MixerClip : public AudioClip {
public:
    MixerClip(std::string name, float length, Mix_Chunk* chunk) : AudioClip(std::move(name), length), Chunk(chunk) {}
    // SDL_mixer halts every channel that still plays the chunk before freeing it.
    ~MixerClip() override { Mix_FreeChunk(Chunk); }
    Mix_Chunk* const Chunk;
};

// Null for an empty pointer and for a clip made by another kind of device; callers then play
// nothing.
Mix_Chunk* ChunkOf(const std::shared_ptr<AudioClip>& clip) {
    auto* mixer = dynamic_cast<MixerClip*>(clip.get());
    return mixer != nullptr ? mixer->Chunk : nullptr;
}

}  // namespace

// The reserved channels and whether the mixer is still open; sources hold it weakly, so a source
// that outlives the device touches nothing.
struct MixerAudioDevice::Channels {
    // The index is the mixer channel number. This works because Mix_ReserveChannels sets aside the
    // lowest channels, 0 to 31.
    std::vector<bool> InUse = std::vector<bool>(kReservedChannels, false);
    // Takes the lowest free channel, or returns -1 when all are owned.
    int Acquire() {
        for (size_t i = 0; i < InUse.size(); ++i)
            if (!InUse[i]) {
                InUse[i] = true;
                return static_cast<int>(i);
            }
        return -1;
    }
    void Release(int channel) {
        // Halted before it is marked free, so the next owner does not inherit a running sound.
        Mix_HaltChannel(channel);
        InUse[static_cast<size_t>(channel)] = false;
    }
};

namespace {

class MixerSource : public AudioSource {
public:
    explicit MixerSource(std::weak_ptr<MixerAudioDevice::Channels> channels) : Channels_(std::move(channels)) {}
    ~MixerSource() override {
        if (auto channels = Channels_.lock(); channels && Channel_ >= 0) channels->Release(Channel_);
    }

    void Play() override {
        Mix_Chunk* chunk = ChunkOf(Clip());
        auto channels = Channels_.lock();
        if (chunk == nullptr || !channels) return;
        // The channel is kept across Stop and later Plays. A source left without one tries again
        // at its next Play.
        if (Channel_ < 0) Channel_ = channels->Acquire();
        if (Channel_ < 0) return;  // every reserved channel has a source: this one stays silent
        Mix_HaltChannel(Channel_);
        // A channel keeps its volume between sounds, so it is set before playback starts.
        Mix_Volume(Channel_, MixVolume(Volume()));
        // The last argument counts repeats: -1 loops endlessly, 0 plays once.
        Mix_PlayChannel(Channel_, chunk, Loop() ? -1 : 0);
        Paused_ = false;
    }
    void Stop() override {
        if (Live()) Mix_HaltChannel(Channel_);
        Paused_ = false;
    }
    void Pause() override {
        // Without a running sound there is nothing to pause, and Paused_ must not become true.
        if (Live() && Mix_Playing(Channel_)) {
            Mix_Pause(Channel_);
            Paused_ = true;
        }
    }
    void UnPause() override {
        if (Live()) Mix_Resume(Channel_);
        Paused_ = false;
    }
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) override {
        Mix_Chunk* chunk = ChunkOf(clip);
        if (chunk == nullptr || Channels_.expired()) return;
        const int channel = Mix_PlayChannel(-1, chunk, 0);  // a free shared channel, or none
        // The channel is known only after the sound starts. The volume is fixed here; a later
        // SetVolume reaches the source's own channel, not this one.
        if (channel >= 0) Mix_Volume(channel, MixVolume(volumeScale * Volume()));
    }
    // Mix_Playing also counts a paused channel as playing, hence the separate flag.
    bool IsPlaying() const override { return Live() && Mix_Playing(Channel_) != 0 && !Paused_; }
    bool IsPaused() const override { return Paused_; }

protected:
    void ApplyVolume() override {
        if (Live()) Mix_Volume(Channel_, MixVolume(Volume()));
    }

private:
    // Guards the mixer calls: a channel number means nothing once the device is gone.
    bool Live() const { return Channel_ >= 0 && !Channels_.expired(); }

    std::weak_ptr<MixerAudioDevice::Channels> Channels_;
    int Channel_ = -1;
    bool Paused_ = false;
};

bool OpenMixer() { return Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannelCount, kChunkSize) == 0; }

}  // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !OpenMixer()) {
        // No sound card (a server, CI): the dummy driver plays silently in real time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenMixer();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
        if (!opened) {
            // Mix_GetError is SDL's own error text, so it covers a failed SDL start as well. It is
            // read before the subsystem is shut down.
            error = std::string("no audio device, not even the dummy driver: ") + Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }
    // 32 + 16 = 48 channels; a search for a free channel (-1) skips the reserved 32.
    Mix_AllocateChannels(kReservedChannels + kSharedChannels);
    Mix_ReserveChannels(kReservedChannels);
    std::unique_ptr<MixerAudioDevice> device(new MixerAudioDevice());
    device->Channels_ = std::make_shared<Channels>();
    const char* driver = SDL_GetCurrentAudioDriver();
    device->Driver_ = driver != nullptr ? driver : "";
    return device;
}

MixerAudioDevice::~MixerAudioDevice() {
    // Must come first: from here on the sources' weak references are expired, so they make no
    // calls on the closed mixer.
    Channels_.reset();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioClip> MixerAudioDevice::LoadClip(const std::string& filePath, std::string& error) {
    Mix_Chunk* chunk = Mix_LoadWAV(filePath.c_str());
    if (chunk == nullptr) {
        error = Mix_GetError();
        return nullptr;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // The opened format may differ from the one requested, so it is queried. The chunk is already
    // converted to it: at 48000 Hz, 2 channels and 16 bits, 192000 bytes are one second.
    Mix_QuerySpec(&frequency, &format, &channels);
    const double bytesPerSecond = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    const float length = bytesPerSecond > 0 ? static_cast<float>(chunk->alen / bytesPerSecond) : 0.0f;
    return std::make_shared<MixerClip>(filePath, length, chunk);
}

std::unique_ptr<AudioSource> MixerAudioDevice::CreateSource() { return std::make_unique<MixerSource>(Channels_); }

}  // namespace platform::audio
