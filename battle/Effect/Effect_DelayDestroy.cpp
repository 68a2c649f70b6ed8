/*
 * Adds the frame time to a counter kept on each effect, in parallel. Once the delay is reached it
 * records two commands, one switching the component off and one queueing the effect on the global
 * entity.
 */
#include "battle/Effect/Effect_DelayDestroy.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Effect_DelayDestroy::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Effects_ = Query<EffectDelayDestroy>();
}

void Effect_DelayDestroy::OnUpdate() {
    const platform::ecs::Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Effects_.ParallelForEach([&](platform::ecs::Entity effect, int32_t key, EffectDelayDestroy& d) {
        // The negated comparison also returns here for a NaN delay.
        if (!(d.DelayDestroy > 0)) return;
        d.AliveTime += dt;
        if (d.AliveTime < d.DelayDestroy) return;
        writer.SetComponentEnabled<EffectDelayDestroy>(key, effect, false);
        writer.AppendToBuffer(key, global, EntityDestroyBuffer{effect});
    });
}

}  // namespace battle
