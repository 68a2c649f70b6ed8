// Plays the queued sounds, camera shakes and controller shakes, newest first, through the
// main-thread services: the sound player, the camera shake, the phone's haptics and the game pad.
// Nothing goes through a command buffer, and a pause holds nothing back.
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class GlobalFactoryNoBurstSystem : public platform::ecs::SystemBase {
public:
    // Every controller-shake request also rumbles the pad this hard for this long (seconds).
    static constexpr float PadIntensity = 1;
    static constexpr float PadTime = 0.5f;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
