#include "battle/Global/EntityDestroySystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void EntityDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

void EntityDestroySystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    auto queue = global->EntityDestroyBuffer;
    // Playback skips an entity that is gone, so a second listing is a no-op.
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        cmd.DestroyEntity(queue[i].Value);
        queue.RemoveAt(i);
    }
}

}  // namespace battle
