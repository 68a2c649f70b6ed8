// What plays sound: decoded clips, sources that play one clip (looped or not) at a volume, and a
// device that makes both. The SDL_mixer device plays through the sound card (or SDL's dummy and
// disk drivers); the null device plays nothing and keeps what it was told, for headless runs and
// tests. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace platform::audio {

class AudioClip {
public:
    virtual ~AudioClip() = default;
    // The file it was read from.
    const std::string& Name() const { return Name_; }
    // Seconds of sound.
    float Length() const { return Length_; }

protected:
    AudioClip(std::string name, float length) : Name_(std::move(name)), Length_(length) {}

private:
    std::string Name_;
    float Length_ = 0;
};

// Volumes are factors from 0 (silent) to 1 (as recorded); others are clamped into that range when
// sound is made, and kept as given.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    void SetClip(std::shared_ptr<AudioClip> clip) { Clip_ = std::move(clip); }
    const std::shared_ptr<AudioClip>& Clip() const { return Clip_; }
    void SetLoop(bool loop) { Loop_ = loop; }
    bool Loop() const { return Loop_; }
    // Applies at once to what the source plays.
    void SetVolume(float volume) {
        Volume_ = volume;
        ApplyVolume();
    }
    float Volume() const { return Volume_; }

    // The clip from its start (nothing without one); a paused source starts over unpaused.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    // The clip once at volume × the source's volume, mixed with whatever else this source plays;
    // neither the source's clip nor a Stop touch it.
    virtual void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;

protected:
    virtual void ApplyVolume() {}

private:
    std::shared_ptr<AudioClip> Clip_;
    bool Loop_ = false;
    float Volume_ = 1;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // A decoded clip, or null with the reason in `error` (missing file, unknown format).
    virtual std::shared_ptr<AudioClip> LoadClip(const std::string& filePath, std::string& error) = 0;
    virtual std::unique_ptr<AudioSource> CreateSource() = 0;
};

}  // namespace platform::audio
