/*
 * Gathers the pulses first, then tests the idle items against each one and switches its magnet off
 * through the command buffer. LivingHolders_ only decides whether the frame does anything;
 * positions and radii come from Magnets_.
 */
#include "battle/Player/PlayerPickupMagnetSystem.h"

#include "app/Utility/MathHelper.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/DropItem/DropItemFlight.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;

void PlayerPickupMagnetSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    LivingHolders_ = Query<const PickupMagnetTag, const PlayerProperties, const LocalPlayerTag>();
    LivingHolders_.WithNone<InDeadTag>();
    Magnets_ = Query<const PickupMagnetTag, const EntityTransform>();
    Items_ = Query<const DropItemIdleTag, const EntityTransform>();
}

void PlayerPickupMagnetSystem::OnUpdate() {
    if (LivingHolders_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    platform::ecs::CommandBuffer& cmd = Commands();

    Pulses_.clear();
    Magnets_.ForEach([&](Entity holder, const PickupMagnetTag& magnet, const EntityTransform& t) {
        Pulses_.push_back({holder, magnet.Radius, t.Position});
    });
    for (const Pulse& pulse : Pulses_) {
        // Distances are compared as squares, which saves a root, and strictly: for radius 3 the
        // limit is 9, and an item at exactly that distance stays.
        const float r2 = pulse.Radius * pulse.Radius;
        if (cache) {
            Items_.ForEach([&](Entity item, const DropItemIdleTag& idle, const EntityTransform& t) {
                DropItemConfig row;
                if (!cache->GetDropItemConfig(idle.Id, row) || !row.CanMagnet) return;
                if (app::MathHelper::DistanceSq(pulse.Pos, t.Position) < r2) DropItemFlight::Begin(item, row, cmd);
            });
        }
        // Stands outside the cache check, so a frame without a cache still uses up the magnet,
        // with no item drawn.
        cmd.SetComponentEnabled<PickupMagnetTag>(pulse.Holder, false);
    }
}

}  // namespace battle
