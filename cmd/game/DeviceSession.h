// The devices of a window run: sound through SDL_mixer (SDL's dummy driver when there is no sound
// card), the game pads, and the desktop's keyboard-and-pad controller. Made after the start-up,
// gone before the engine quits; a headless run makes none of it and opens no device.
#pragma once

#include <memory>
#include <string>

union SDL_Event;

namespace platform::audio {
class MixerAudioDevice;
}
namespace platform::engine {
class Engine;
}
namespace platform::input {
class Gamepads;
}

namespace game {

class DeviceSession {
public:
    // Opens the audio device and the pads, installs them into Sound and PcController, starts the
    // sound player (its listener) and makes the controller from "Common/PcInput.prefab". A device
    // that cannot be opened is logged and left out; the run goes on.
    explicit DeviceSession(platform::engine::Engine& engine);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Every SDL event, before the window's own handling: pads come and go, and losing the focus
    // cancels the touches that are down.
    void HandleEvent(const SDL_Event& event);

    // SDL's audio driver in use, "" without audio.
    std::string AudioDriver() const;
    const platform::input::Gamepads* Pads() const { return Pads_.get(); }

private:
    platform::engine::Engine& Engine_;
    std::unique_ptr<platform::audio::MixerAudioDevice> Audio_;
    std::unique_ptr<platform::input::Gamepads> Pads_;
};

}  // namespace game
