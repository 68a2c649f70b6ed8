/*
 * Flies drop items in two phases and delivers them to the hero. For each item the job finds the
 * config row and the hero's world position, then calls Step, which keeps phase, speed and phase
 * time in DropItemFlyTag. When Step reports arrival, the job records the sound, the pickup entry
 * and the item's destruction in the command buffer.
 */
#include "battle/DropItem/DropItemFlySystem.h"

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PickupBuffer.h"
#include "battle/rules/CacheHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// The unit direction from `from` to `to`; false when they coincide, where there is none.
bool DirectionOf(float3 from, float3 to, float3& out) {
    const float3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negated comparison so that a NaN length is rejected as well as zero; out is
    // then left untouched.
    if (!(length > 0)) return false;
    out = d / length;
    return true;
}

// A positive amount on the item overrides the row: 25 against a row value of 10 gives 25, while 0
// or a negative amount gives 10.
double Param(int32_t dynamic, double fromRow) { return dynamic > 0 ? static_cast<double>(dynamic) : fromRow; }

}  // namespace

bool DropItemFlySystem::Step(DropItemFlyTag& fly, float3& position, float3 heroPos, float acceleration, float dt) {
    float3 dir;
    if (!fly.BackAniFlag) {
        fly.TimeSpent += dt;
        // At the turn the phase clock restarts at 0, so the speed line below leaves Speed as it is
        // and homing begins with that zero or slightly negative value.
        if (fly.Speed <= 0) {
            fly.TimeSpent = 0;
            fly.BackAniFlag = true;
        }
        // Standing on the hero there is no "away": the item keeps its place for this update.
        if (DirectionOf(heroPos, position, dir)) position = position + dir * fly.Speed * dt;
        // The loss grows with phase time. With speed 5, acceleration 10 and dt 0.1, successive
        // updates leave 4, 2 and -1, and the fourth update turns the item around.
        fly.Speed = fly.Speed - acceleration * fly.TimeSpent;
        return false;
    }
    // Tested before moving, so an item that comes within 0.5 units is reported on the next update.
    // At the speed cap a dt of 1/60 moves it 0.25 units, too little to jump across the arrival
    // circle.
    if (app::MathHelper::DistanceSq(position, heroPos) <= ArrivalDistanceSq) return true;
    if (DirectionOf(position, heroPos, dir)) position = position + dir * fly.Speed * dt;
    fly.TimeSpent += dt;
    fly.Speed = fly.Speed + acceleration * fly.TimeSpent;
    if (fly.Speed > MaxHomingSpeed) fly.Speed = MaxHomingSpeed;
    return false;
}

void DropItemFlySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Items_ = Query<const DropItemProperties, DropItemFlyTag, platform::ecs::EntityTransform>();
    Cache_ = Lookup<CacheProperties>();
    WorldMatrices_ = Lookup<platform::ecs::WorldMatrix>();
}

void DropItemFlySystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause() || Items_.IsEmpty()) return;
    const float dt = DeltaTime();
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    const Entity cacheEntity = world.GetSingletonEntity<CacheInitialed>();
    const Entity globalEntity = global->Entity;
    auto writer = Commands().AsParallelWriter();
    Items_.ParallelForEach([&](Entity item, int32_t index, const DropItemProperties& props, DropItemFlyTag& fly,
                               platform::ecs::EntityTransform& t) {
        DropItemConfig row;
        // Without its config row an item neither moves nor arrives in this update.
        if (!CacheHelper::GetDropItemConfig(props.Id, cacheEntity, Cache_, row)) return;
        const platform::ecs::WorldMatrix* heroMatrix = WorldMatrices_.TryGet(hero);
        if (!heroMatrix) return;
        const float3 heroPos = platform::engine::TranslationOf(heroMatrix->Value);
        if (!Step(fly, t.Position, heroPos, row.Acceleration, dt)) return;

        // Sound ids below 1 mean that no sound is queued.
        if (row.PickupSound >= 1) writer.AppendToBuffer(index, globalEntity, PlaySoundBuffer{row.PickupSound, false, false});
        PickupBuffer entry;
        entry.Action = row.Action;
        entry.FromCreatureType = props.FromCreatureType;
        entry.DropItemId = row.Id;
        entry.Param1 = Param(props.DynamicParam1, row.Param1);
        entry.Param2 = Param(props.DynamicParam2, row.Param2);
        entry.Param3 = Param(props.DynamicParam3, row.Param3);
        entry.Param4 = Param(props.DynamicParam4, row.Param4);
        writer.AppendToBuffer(index, hero, entry);
        // The entry is appended and the buffer enabled together, so a hero whose buffer was
        // disabled still has it enabled for the new entry.
        writer.SetBufferEnabled<PickupBuffer>(index, hero, true);
        writer.AppendToBuffer(index, globalEntity, EntityDestroyBuffer{item});
    });
}

}  // namespace battle
