/*
 * Each update moves the camera over the hero, eases its size and then measures the visible
 * rectangle. The order matters: the rectangle is read back through the camera, so it reflects the
 * position and size just set. When the hero's transform, the global data or the camera is absent,
 * the update ends early and ScreenBound is not written.
 */
#include "battle/Common/CameraSystem.h"

#include <algorithm>

#include "app/Utility/CameraHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/engine/SceneObject.h"

namespace battle {

void CameraSystem::OnCreate() {
    RequireForUpdate<LocalPlayerTag>();
    RequireForUpdate<GlobalInitialized>();
    Transforms_ = GetWorld().Lookup<platform::ecs::EntityTransform>();
}

void CameraSystem::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const platform::ecs::EntityTransform* heroTransform = Transforms_.TryGet(hero);
    if (!global || heroTransform == nullptr) return;
    platform::engine::Camera* camera = app::CameraHelper::MainCamera();
    if (camera == nullptr) return;

    platform::engine::Transform& t = camera->GetTransform();
    const float dt = DeltaTime();
    // Re-centred from the hero every frame, so shake offsets never add up.
    platform::engine::float3 target{heroTransform->Position.x, heroTransform->Position.y, t.Position().z};
    app::CameraHelper::CalcCameraShakePos(target, dt);
    t.SetPosition(target);

    // The step is half the frame time: with dt 0.02 it is 0.01, so a size of 10 heading for 20
    // becomes 10.1. The clamp stops a frame longer than two seconds from overshooting.
    const float step = std::clamp(dt * 0.5f, 0.0f, 1.0f);
    camera->OrthographicSize = camera->OrthographicSize + (global->CameraFov() - camera->OrthographicSize) * step;

    const platform::engine::float3 low = camera->ScreenToWorldPoint({0, 0, 0});
    const platform::engine::float3 high = camera->ScreenToWorldPoint({camera->PixelWidth(), camera->PixelHeight(), 0});
    global->SetScreenBound({low.x, low.y, high.x, high.y});
}

}  // namespace battle
