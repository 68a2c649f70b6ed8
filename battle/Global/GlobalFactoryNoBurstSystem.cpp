/*
 * Empties three request queues in turn, sounds, camera shakes and controller shakes, and makes
 * each accepted entry a direct call on an app service. An entry leaves its queue before it is
 * checked, so a rejected one is gone as well.
 */
#include "battle/Global/GlobalFactoryNoBurstSystem.h"

#include "app/Controller/PcController.h"
#include "app/Sound/Sound.h"
#include "app/Utility/CameraHelper.h"
#include "app/Utility/PhoneVibrateHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void GlobalFactoryNoBurstSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

void GlobalFactoryNoBurstSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;

    auto sounds = global->PlaySoundBuffer;
    for (int32_t i = sounds.Length() - 1; i >= 0; --i) {
        const PlaySoundBuffer s = sounds[i];
        sounds.RemoveAt(i);
        // Ids of 0 or less are dropped, whatever the loop and stop flags say.
        if (s.SoundId <= 0) continue;
        if (s.IsLoop) app::Sound::PlayLoop(s.SoundId);  // a loop request wins over a stop
        else if (s.IsStop) app::Sound::StopLoop(s.SoundId);
        else app::Sound::PlayAudio(s.SoundId);
    }

    auto shakes = global->PlayCameraShakeBuffer;
    for (int32_t i = shakes.Length() - 1; i >= 0; --i) {
        const PlayCameraShakeBuffer s = shakes[i];
        shakes.RemoveAt(i);
        // A shake without size or duration is dropped.
        if (s.Radius > 0 && s.Time > 0) app::CameraHelper::ShakeRandomCircle(s.Time, s.Radius, s.Pos);
    }

    auto pads = global->ControllerShakeBuffer;
    for (int32_t i = pads.Length() - 1; i >= 0; --i) {
        // Read before RemoveAt takes the slot away. The pattern shapes only the phone's vibration;
        // the pad gets the same constants for any pattern.
        const int32_t pattern = pads[i].ShakeType;
        pads.RemoveAt(i);
        app::PhoneVibrateHelper::Vibrate(pattern);
        app::PcController::Vibrate(PadIntensity, PadTime);
    }
}

}  // namespace battle
