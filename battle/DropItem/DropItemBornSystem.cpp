/*
 * Moves each new drop item along its hops and then swaps its born tag for the idle tag. Step
 * advances one item and keeps all progress in DropItemBornTag, while BeginHop lays out each arc
 * from the item's current position. The parallel job writes the tag and transform directly but
 * records the tag switches through the command buffer.
 */
#include "battle/DropItem/DropItemBornSystem.h"

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// Sets the half circle by its centre and radius; the start angle points from the centre back to
// the item. From x = 2 with width 0.5 to the right, the centre is 2.25 and the radius 0.25. LRDist
// must be above 0, since the hop length is a divisor.
void BeginHop(DropItemBornTag& born, float3 from) {
    const float width = born.LRDist;
    const float3 target = from + float3{born.ToRight ? width : -width, 0, 0};
    const float3 delta = target - from;
    const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    const float3 dir = delta / d;
    born.CenterPos = from + dir * d * 0.5f;
    born.Radius = d * 0.5f;
    born.CurrAngle = app::MathHelper::Forward2Angle(-dir);
}

}  // namespace

bool DropItemBornSystem::Step(DropItemBornTag& born, float3& position, app::RandomSeed& random, float dt) {
    // Read before this update can set it, so the item turns idle one update after its last hop
    // ends.
    const bool turnIdle = born.BFinished;
    if (!born.BInit) {
        // The first update only draws the width and side and lays out the arc; the item does not
        // move yet.
        born.BInit = true;
        born.LRDist = 0.4f + 0.2f * random.NextFloat();
        born.ToRight = 100 * random.NextFloat() < 50;
        BeginHop(born, position);
        born.CurCount = 0;
        born.TotalCount = HopCount;
    } else if (born.AngleCount < 180) {
        // At a dt of 1/60 a step is about 19.1 degrees, so a half circle takes ten updates.
        const float step = dt * AngleSpeed;
        born.AngleCount += step;
        born.CurrAngle += born.ToRight ? step : -step;
        position = born.CenterPos + app::MathHelper::GetCirclePos(born.CurrAngle, born.Radius);
    } else {
        // With two hops, the count reaches 1 after the first arc and starts the second, then
        // reaches 2 and finishes.
        born.CurCount += 1;
        if (born.CurCount < born.TotalCount) {
            born.AngleCount = 0;
            born.LRDist *= 0.5f;
            BeginHop(born, position);
        } else {
            born.BFinished = true;
        }
    }
    return turnIdle;
}

void DropItemBornSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Items_ = Query<DropItemBornTag, platform::ecs::EntityTransform, app::RandomSeed>();
}

void DropItemBornSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause() || Items_.IsEmpty()) return;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Items_.ParallelForEach([&](Entity e, int32_t index, DropItemBornTag& born, platform::ecs::EntityTransform& t,
                               app::RandomSeed& random) {
        if (!Step(born, t.Position, random, dt)) return;
        writer.SetComponentEnabled<DropItemBornTag>(index, e, false);
        writer.SetComponentEnabled<DropItemIdleTag>(index, e, true);
    });
}

}  // namespace battle
