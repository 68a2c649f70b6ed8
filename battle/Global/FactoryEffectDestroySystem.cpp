/*
 * Turns each queued uid into entity destruction requests by scanning the live effects for it. The
 * matches are appended to the global entity's EntityDestroyBuffer through the command buffer, and
 * EntityDestroySystem does the actual destroying.
 */
#include "battle/Global/FactoryEffectDestroySystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void FactoryEffectDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Effects_ = GetWorld().Query<const EffectProperties>();
}

void FactoryEffectDestroySystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    const platform::ecs::Entity globalEntity = global->Entity;
    auto queue = global->EffectDestroyBuffer;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const uint32_t uid = queue[i].Uid;
        queue.RemoveAt(i);
        if (uid == 0) continue;  // anonymous effects carry 0 and must never match
        // Each request walks all effects, so the cost is requests times live effects. No early
        // exit: several entities may share one uid.
        Effects_.ForEach([&](platform::ecs::Entity e, const EffectProperties& effect) {
            if (effect.Uid == uid) cmd.AppendToBuffer(globalEntity, EntityDestroyBuffer{e});
        });
    }
}

}  // namespace battle
