// An audio device that makes no sound: clips are the files that exist (their length read from a
// WAV header), sources remember what they were told. Headless runs play through it; tests read the
// sources' records.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform::audio {

class NullAudioSource : public AudioSource {
public:
    struct OneShot {
        std::string Clip;
        float VolumeScale = 0;
    };

    void Play() override;
    void Stop() override;
    void Pause() override;
    void UnPause() override;
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) override;
    // A started clip plays until it is stopped: no time passes on a silent device.
    bool IsPlaying() const override { return Playing_; }
    bool IsPaused() const override { return Paused_; }

    // How often Play started the clip.
    int PlayCount() const { return PlayCount_; }
    const std::vector<OneShot>& OneShots() const { return OneShots_; }

private:
    bool Playing_ = false;
    bool Paused_ = false;
    int PlayCount_ = 0;
    std::vector<OneShot> OneShots_;
};

class NullAudioDevice : public AudioDevice {
public:
    std::shared_ptr<AudioClip> LoadClip(const std::string& filePath, std::string& error) override;
    std::unique_ptr<AudioSource> CreateSource() override { return std::make_unique<NullAudioSource>(); }
};

}  // namespace platform::audio
