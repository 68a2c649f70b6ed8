/*
 * Compares the killed and total boss counts on the global entity every frame until the mission is
 * flagged as ended, then makes one pass over the idle drops.
 */
#include "battle/Global/MissionEndSystem.h"

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/DropItem/DropItemFlight.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

void MissionEndSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    IdleDrops_ = GetWorld().Query<const DropItemIdleTag>();
}

void MissionEndSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    GlobalAspect& g = *global;
    // Before the spawn set-up the counts mean nothing yet: 0 killed of 0 would pass the next test
    // and end the mission at once.
    if (!g.SpawnInited() || g.MissionEnd()) return;
    if (g.KilledBossCount() < g.TotalBossCount()) return;
    // Set before the cache lookup, so the flying pass is tried once and the mission ends even
    // without a cache.
    g.SetMissionEnd(true);

    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    IdleDrops_.ForEach([&](platform::ecs::Entity item, const DropItemIdleTag& idle) {
        DropItemConfig row;
        if (!cache->GetDropItemConfig(idle.Id, row) || !row.EndFly) return;  // a missing row stays idle
        DropItemFlight::Begin(item, row, cmd);
    });
}

}  // namespace battle
