#include "battle/Creature/Creature_CollisionDamageCD.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_CollisionDamageCD::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Cooling_ = GetWorld().Query<CollisionDamageCdTag>();
    Dead_ = GetWorld().Lookup<InDeadTag>();
}

void Creature_CollisionDamageCD::Run(GlobalAspect&) {
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Cooling_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, CollisionDamageCdTag& cd) {
        if (Dead_.IsEnabled(e)) return;
        if (cd.Value > 0) cd.Value -= dt;
        if (cd.Value <= 0) writer.SetComponentEnabled<CollisionDamageCdTag>(key, e, false);
    });
}

}  // namespace battle
