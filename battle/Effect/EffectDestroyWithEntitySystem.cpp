/*
 * Checks the bound entity of each queried effect in a parallel job and records the ending of
 * orphaned effects in the command buffer.
 */
#include "battle/Effect/EffectDestroyWithEntitySystem.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void EffectDestroyWithEntitySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Effects_ = Query<const EffectDestroyWithEntity>();
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
}

void EffectDestroyWithEntitySystem::OnUpdate() {
    // The singleton that OnCreate requires also receives the destroy requests.
    const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    auto writer = Commands().AsParallelWriter();
    const auto& transforms = Transforms_;
    Effects_.ParallelForEach([&](platform::ecs::Entity effect, int32_t key, const EffectDestroyWithEntity& bound) {
        if (transforms.HasComponent(bound.Value)) return;
        // Switched off along with the request, so that later updates do not queue the same effect
        // again.
        writer.SetComponentEnabled<EffectDestroyWithEntity>(key, effect, false);
        writer.AppendToBuffer(key, global, EntityDestroyBuffer{effect});
    });
}

}  // namespace battle
