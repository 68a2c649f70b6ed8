// Keeps the main camera on the local hero each frame, with the running shake's offset, eases its
// size toward GlobalData.CameraFOV and publishes the visible world rectangle as
// GlobalData.ScreenBound (left, bottom, right, top). Main thread; runs while paused.
#pragma once

#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class CameraSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::ComponentLookup<platform::ecs::EntityTransform> Transforms_;
};

}  // namespace battle
