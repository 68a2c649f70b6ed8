/*
 * Opens sound and game pads for a run, lends them to the static hooks of Sound and PcController,
 * and withdraws them on destruction. Either device may be missing, and the later calls then skip
 * it.
 */
#include "DeviceSession.h"

#include <SDL.h>

#include "app/Controller/PcController.h"
#include "app/Debug/Dbg.h"
#include "app/Sound/Sound.h"
#include "platform/audio/MixerAudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/input/Gamepads.h"
#include "platform/input/TouchCancel.h"

namespace game {

DeviceSession::DeviceSession(platform::engine::Engine& engine) : Engine_(engine) {
    std::string error;
    Audio_ = platform::audio::MixerAudioDevice::Open(error);
    if (Audio_) {
        app::Dbg::Log("audio: {0}", Audio_->DriverName());
        // Sound gets a plain pointer; Audio_ keeps the ownership.
        app::Sound::SetDevice(Audio_.get());
    } else {
        app::Dbg::LogWarning("audio: {0}; the game plays without sound", error);
    }
    Pads_ = platform::input::Gamepads::Open(error);
    if (Pads_) app::PcController::Pads = Pads_.get();
    else app::Dbg::LogWarning("game pads: {0}; the keyboard and the mouse still play", error);
    app::Sound::Init(engine);
    // The desktop build has its keyboard-and-pad controller whatever the store flag says.
    app::PcController::RegisterTemplate(engine.Templates());
    app::PcController::Init();
}

DeviceSession::~DeviceSession() {
    // The lent pointers are cleared before the resets, so Sound and PcController are not left
    // pointing at destroyed devices.
    app::PcController::Pads = nullptr;
    app::Sound::SetDevice(nullptr);
    Pads_.reset();
    Audio_.reset();
}

void DeviceSession::HandleEvent(const SDL_Event& event) {
    if (Pads_) Pads_->HandleEvent(event);
    // Runs without pads too, since cancelling touches needs only the engine's input.
    platform::input::CancelTouchesOn(event, Engine_.Input());
}

std::string DeviceSession::AudioDriver() const { return Audio_ ? Audio_->DriverName() : ""; }

}  // namespace game
