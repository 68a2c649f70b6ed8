/*
 * Decides for each idle drop item whether it starts flying, expires or keeps waiting. The parallel
 * job reads the item's config row and the hero's reach, and records flights and destructions in
 * the command buffer. Expired map items are also noted in Expired_, one slot per item, because the
 * hero's PlayerMapItemInfo buffer is edited only after the job, in a plain loop.
 */
#include "battle/DropItem/DropItemPickupSystem.h"

#include "app/Utility/MathHelper.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/DropItem/DropItemFlyTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PlayerMapItemInfo.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/DropItem/DropItemFlight.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

void DropItemPickupSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Items_ = Query<const DropItemIdleTag, const platform::ecs::EntityTransform>();
    Cache_ = Lookup<CacheProperties>();
    Players_ = Lookup<PlayerProperties>();
    WorldMatrices_ = Lookup<platform::ecs::WorldMatrix>();
    Rules_ = RuleLookups(GetWorld());
}

void DropItemPickupSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const int32_t count = Items_.Count();
    if (count == 0) return;
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    const Entity cacheEntity = world.GetSingletonEntity<CacheInitialed>();
    const Entity globalEntity = global->Entity;
    const float now = global->Time();
    // Sized before the job so that each item can write its own slot by index without locking;
    // assigning also clears the entries of the last run.
    Expired_.assign(static_cast<size_t>(count), Expired{});

    auto writer = Commands().AsParallelWriter();
    Items_.ParallelForEach([&](Entity item, int32_t index, const DropItemIdleTag& idle,
                               const platform::ecs::EntityTransform& t) {
        DropItemConfig row;
        if (!CacheHelper::GetDropItemConfig(idle.Id, cacheEntity, Cache_, row)) return;
        float reach = PlainReach;
        if (row.CanMagnet) {
            // If the hero's properties or config row cannot be found, the reach stays 0. The
            // strict comparison below then fails at any distance, and only AutoFly can start the
            // item.
            reach = 0;
            PlayerConfig player;
            if (const PlayerProperties* p = Players_.TryGet(hero);
                p && CacheHelper::GetPlayerConfig(p->Id, cacheEntity, Cache_, player)) {
                const float sum =
                    BuffHelper::GetBuffAddFactor(hero, app::BuffType::PickupRange, 0, 0, 0, false, Rules_);
                reach = BuffHelper::CalcFactor(player.PickupRadius, sum);
            }
        }
        const platform::ecs::WorldMatrix* heroMatrix = WorldMatrices_.TryGet(hero);
        if (!heroMatrix) return;
        const float3 heroPos = platform::engine::TranslationOf(heroMatrix->Value);
        // Squared values avoid a root: a reach of 1.2 compares against 1.44. This comes before the
        // expiry test, so an item in reach when its time runs out flies instead of being
        // destroyed.
        if (app::MathHelper::DistanceSq(heroPos, t.Position) < reach * reach || row.AutoFly) {
            DropItemFlight::Begin(item, row, writer, index);
            return;
        }
        // A delay of 0 or less means the item does not expire. Created at 12 with a delay of 30,
        // it goes in the first update at time 42 or later.
        if (row.DestroyDelay > 0 && now - idle.CreateTime >= row.DestroyDelay) {
            writer.AppendToBuffer(index, globalEntity, EntityDestroyBuffer{item});
            if (row.InMapLevel > 0) Expired_[static_cast<size_t>(index)] = {true, row.Id, t.Position};
        }
    });

    // The expired map items leave their arrow entry: of the hero's entries with the item's id, the
    // one nearest to where the item lay.
    auto mapItems = world.GetBuffer<PlayerMapItemInfo>(hero);
    // A hero without this buffer has no entries to remove; the destructions are already recorded.
    if (!mapItems.IsCreated()) return;
    for (const Expired& x : Expired_) {
        if (!x.MapItem) continue;
        int32_t nearest = -1;
        float best = 0;
        for (int32_t i = 0; i < mapItems.Length(); ++i) {
            if (mapItems[i].Value.DropItemId != x.Id) continue;
            const float d = app::MathHelper::DistanceSq(mapItems[i].Value.Pos, x.Pos);
            // The first match is taken whatever best holds, and on equal distances the earlier
            // entry stays chosen.
            if (nearest < 0 || d < best) {
                nearest = i;
                best = d;
            }
        }
        // Removing at once, before the next expired item is searched, makes two expired items with
        // the same id take two different entries.
        if (nearest >= 0) mapItems.RemoveAt(nearest);
    }
}

}  // namespace battle
