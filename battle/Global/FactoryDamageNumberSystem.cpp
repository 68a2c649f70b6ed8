#include "battle/Global/FactoryDamageNumberSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

void FactoryDamageNumberSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

void FactoryDamageNumberSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    auto queue = global->DamageNumberCreateBuffer;
    // Counted from the length before the walk: each removal takes the last record, so the index
    // always names the newest record still waiting.
    const int32_t length = queue.Length();
    for (int32_t k = 1; k <= MaxPerFrame; ++k) {
        const int32_t index = length - k;
        if (index < 0) break;
        const DamageNumberCreateBuffer request = queue[index];
        FactoryHelper::CreateDamageNumber(*global, request, cmd);
        queue.RemoveAt(index);
    }
    if (queue.Length() > 2 * MostWaiting) queue.RemoveFront(queue.Length() - MostWaiting);
}

}  // namespace battle
