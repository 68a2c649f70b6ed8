/*
 * Keeps one listener object across scenes and copies the main camera's position and rotation onto
 * it in LateUpdate. The static refs to the object and its reverb zone serve the static calls, and
 * Sound finds its engine through Listener.
 */
#include "app/Sound/SoundListenter.h"

#include "app/Utility/CameraHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {

void SoundListenter::Init(platform::engine::Engine& engine) {
    // While the object exists, a further Init changes nothing, even with another engine.
    if (Listener) return;
    platform::engine::SceneObject& object = engine.CreateObject("SoundListener");
    object.SetKeptAlive(true);
    object.AddComponent<SoundListenter>();
    AudioReverbZone& zone = object.AddComponent<AudioReverbZone>();
    zone.SetEnabled(false);
    Listener = platform::engine::RefTo(&object);
    ReverbZone = platform::engine::RefTo(&zone);
}

void SoundListenter::EnabledReverbZone(bool bEnable) {
    if (AudioReverbZone* zone = ReverbZone.Get()) zone->SetEnabled(bEnable);
}

void SoundListenter::ChangeReverbZoneType(int32_t type) {
    // Before Init the call is dropped, not remembered.
    if (AudioReverbZone* zone = ReverbZone.Get()) {
        zone->SetEnabled(true);
        zone->ReverbPreset = type;
    }
}

void SoundListenter::LateUpdate() {
    // Without a camera the listener stays where it is.
    const platform::engine::Camera* camera = CameraHelper::MainCamera();
    if (camera == nullptr) return;
    GetTransform().SetPosition(camera->GetTransform().Position());
    GetTransform().SetRotation(camera->GetTransform().Rotation());
}

}  // namespace app
