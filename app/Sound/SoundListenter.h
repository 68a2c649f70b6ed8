// The single audio listener, following the main camera late in every frame, and its reverb zone.
// Sound here is plain stereo (every source has a reverb mix of 0), so the zone changes nothing
// that is heard; its state and calls are kept for the scripts.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace platform::engine {
class Engine;
class SceneObject;
}  // namespace platform::engine

namespace app {

// The reverb zone on the listener's object: its enabled flag is the component's own.
class AudioReverbZone : public platform::engine::Component {
public:
    AudioReverbZone() = default;
    AudioReverbZone(const AudioReverbZone& other) : Component(other), ReverbPreset(other.ReverbPreset) {}
    // The engine's preset number.
    int32_t ReverbPreset = 0;
};

class SoundListenter : public platform::engine::Component {
public:
    SoundListenter() = default;
    SoundListenter(const SoundListenter& other) : Component(other) {}

    static inline platform::engine::Ref<platform::engine::SceneObject> Listener;
    static inline platform::engine::Ref<AudioReverbZone> ReverbZone;

    // Once while no listener object exists: "SoundListener", kept across scene changes, with this
    // component and a disabled reverb zone.
    static void Init(platform::engine::Engine& engine);
    static void EnabledReverbZone(bool bEnable);
    // Enables the zone with the preset number.
    static void ChangeReverbZoneType(int32_t type);

protected:
    void LateUpdate() override;
};

}  // namespace app
