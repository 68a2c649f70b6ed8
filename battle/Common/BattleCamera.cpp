/*
 * Returns the main camera, creating it only when none exists; an existing camera comes back
 * untouched, without StartZ or StartSize applied.
 */
#include "battle/Common/BattleCamera.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace battle {

platform::engine::Camera& BattleCamera::EnsureMainCamera(platform::engine::Engine& engine) {
    if (platform::engine::Camera* main = platform::engine::Camera::MainCamera()) return *main;
    platform::engine::SceneObject& object = engine.CreateObject("Main Camera");
    object.GetTransform().SetPosition({0, 0, StartZ});
    auto& camera = object.AddComponent<platform::engine::Camera>();
    camera.OrthographicSize = StartSize;
    // Marks the new camera as the main one, which EnsureMainCamera looks for first.
    camera.Main = true;
    return camera;
}

}  // namespace battle
