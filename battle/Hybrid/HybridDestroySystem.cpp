#include "battle/Hybrid/HybridDestroySystem.h"

#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace battle {

void HybridDestroySystem::OnCreate() {
    // Every live view entity has a world matrix; the remains of a destroyed one do not.
    Remains_ = Query<const HybridTransform>();
    Remains_.WithNone<platform::ecs::WorldMatrix, platform::ecs::EntityTransform>();
}

void HybridDestroySystem::OnUpdate() {
    if (Remains_.IsEmpty()) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    Remains_.ForEach([&](platform::ecs::Entity e, const HybridTransform& view) {
        if (platform::engine::SceneObject* object = view.Value.Get()) object->GetEngine().Destroy(object);
        cmd.RemoveComponent<HybridTransform>(e);
    });
}

}  // namespace battle
