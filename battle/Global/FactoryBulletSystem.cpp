#include "battle/Global/FactoryBulletSystem.h"

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

void FactoryBulletSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Rules_ = RuleLookups(GetWorld());
}

void FactoryBulletSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    auto queue = global->BulletCreateBuffer;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const BulletCreateBuffer request = queue[i];
        FactoryHelper::CreateBullet(*global, *cache, request, cmd, Rules_);
        queue.RemoveAt(i);
    }
}

}  // namespace battle
