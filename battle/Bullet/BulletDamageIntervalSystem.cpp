#include "battle/Bullet/BulletDamageIntervalSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletDamageIntervalSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<platform::ecs::Buffer<BulletHitCreature>>();
}

void BulletDamageIntervalSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const float dt = DeltaTime();
    Bullets_.ParallelForEach([&](platform::ecs::DynamicBuffer<BulletHitCreature> hits) {
        // One pass from the back: a removal moves only entries already counted down.
        for (int32_t i = hits.Length() - 1; i >= 0; --i) {
            hits[i].Timer -= dt;
            if (!(hits[i].Timer > 0)) hits.RemoveAt(i);  // NaN timers go too
        }
    });
}

}  // namespace battle
