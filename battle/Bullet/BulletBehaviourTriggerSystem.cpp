#include "battle/Bullet/BulletBehaviourTriggerSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletBehaviourTriggerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<platform::ecs::Buffer<BulletBehaviourBuffer>, platform::ecs::Buffer<BulletTriggerBuffer>,
                     const BulletProperties, const platform::ecs::EntityTransform, const app::RandomSeed>();
}

void BulletBehaviourTriggerSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    Bullets_.ParallelForEach([](platform::ecs::DynamicBuffer<BulletBehaviourBuffer>,
                                platform::ecs::DynamicBuffer<BulletTriggerBuffer> events, const BulletProperties&,
                                const platform::ecs::EntityTransform&, const app::RandomSeed&) { events.Clear(); });
}

}  // namespace battle
