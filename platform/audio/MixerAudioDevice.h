// The audio device over SDL_mixer. Every source that plays a clip of its own (music, ambience, a
// loop) owns one reserved mixer channel; one-shots share the remaining channels, each at its own
// volume. Opening never fails over a missing sound card: SDL's dummy driver (silent, real time) is
// taken instead, and the game goes on.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform::audio {

class MixerAudioDevice : public AudioDevice {
public:
    struct Channels;

    // Reserved channels for sources of their own, shared channels for one-shots.
    static constexpr int kReservedChannels = 32;
    static constexpr int kSharedChannels = 16;

    // Starts SDL's audio and opens the mixer at 48 kHz, 16-bit stereo. The driver comes from
    // SDL_AUDIODRIVER when set; when the driver cannot open a device, the dummy driver. Null with
    // the reason only when not even that opens.
    static std::unique_ptr<MixerAudioDevice> Open(std::string& error);
    // Halts every channel, closes the mixer and SDL's audio. Clips and sources that outlive the
    // device stay safe to use and to free; they play nothing.
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    // SDL's name of the driver in use ("pulseaudio", "alsa", "dummy", "disk", ...).
    const std::string& DriverName() const { return Driver_; }
    // WAV, OGG and the other formats SDL_mixer decodes, converted to the device's format.
    std::shared_ptr<AudioClip> LoadClip(const std::string& filePath, std::string& error) override;
    std::unique_ptr<AudioSource> CreateSource() override;

private:
    MixerAudioDevice() = default;

    std::shared_ptr<Channels> Channels_;
    std::string Driver_;
};

}  // namespace platform::audio
