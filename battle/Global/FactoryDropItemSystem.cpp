/*
 * Serves queued drop requests and then rolls the dynamic experience and gold events, which feed
 * new requests back into the same queue through the command buffer. The running totals of dropped
 * experience and gold steer the size of later drops: CurveBoost compares them with the wanted
 * amount, and each accepted event raises its total at once. Both parts draw from the one generator
 * on the global aspect, so the order of events and draws decides the results.
 */
#include "battle/Global/FactoryDropItemSystem.h"

#include <limits>

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/NumericCast.h"

namespace battle {

namespace {

// Adds in 64 bits, where two 32-bit values cannot overflow, and clamps the sum, so a running total
// stops at the limit instead of wrapping to the other sign.
int32_t AddSaturated(int32_t total, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(total) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// The boost of a dynamic drop: 1 until something has dropped and something is wanted, then one
// for every 100 the drops run behind the curve (negative when they run ahead).
float CurveBoost(float wanted, int32_t dropped) {
    // Wanted 500 with 300 dropped gives 2, so the caller's 1 + boost triples the average. Wanted
    // 300 with 500 dropped gives -2, which makes the base negative for a positive factor and
    // average, and nothing drops.
    if (wanted > 0 && dropped >= 1) return (wanted - static_cast<float>(dropped)) / 100;
    return 1;
}

// Builds a request for a single item that carries the whole amount in DynamicParam1; the amount
// does not become a count of items.
DropItemCreateBuffer DynamicDrop(int32_t dropItemId, platform::engine::float3 pos, int32_t amount) {
    DropItemCreateBuffer r;
    r.DropItemId = dropItemId;
    r.FromCreatureType = app::ECreatureType::None;
    r.Pos = pos;
    r.Count = 1;
    r.AvoidObstacle = false;
    r.RandomRange = 0.5f;
    r.DynamicParam1 = amount;
    return r;
}

}  // namespace

// The bounds are exclusive: 50 still gives 1006 and 51 gives 1007. The tests must run from the
// largest down, or a smaller bound would catch every larger amount.
int32_t FactoryDropItemSystem::GetExpDropItemId(int32_t amount) {
    if (amount > 1000) return 1010;
    if (amount > 500) return 1009;
    if (amount > 200) return 1008;
    if (amount > 50) return 1007;
    return 1006;
}

// Bounds are exclusive here as well: 5 gives 1001, 6 gives 1002.
int32_t FactoryDropItemSystem::GetGoldDropItemId(int32_t amount) {
    if (amount > 100) return 1005;
    if (amount > 50) return 1004;
    if (amount > 20) return 1003;
    if (amount > 5) return 1002;
    return 1001;
}

void FactoryDropItemSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Players_ = GetWorld().Lookup<PlayerProperties>();
}

void FactoryDropItemSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    // The LocalPlayerTag requirement in OnCreate is what lets this singleton be fetched without a
    // test.
    const platform::ecs::Entity hero = world.GetSingletonEntity<LocalPlayerTag>();

    auto queue = global->DropItemCreateBuffer;
    int32_t served = 0;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const DropItemCreateBuffer request = queue[i];
        // A request without a positive id is removed but takes no share of the frame's cap. One
        // with an id counts once whatever its Count, even when a Count of 0 or less builds
        // nothing.
        if (request.DropItemId > 0) {
            for (int32_t n = 0; n < request.Count; ++n)
                FactoryHelper::CreateDropItem(*global, *cache, request, cmd, hero, Players_);
            ++served;
        }
        queue.RemoveAt(i);
        // Tested after the removal, so the cap'th request is served and removed before the stop.
        if (served >= MaxRequestsPerFrame) break;
    }

    // Runs even when the cap stopped the loop above. The events have no cap of their own, so both
    // lists are emptied each time.
    DropExp(*global, cmd);
    DropGold(*global, cmd);
}

void FactoryDropItemSystem::DropExp(GlobalAspect& global, platform::ecs::CommandBuffer& cmd) {
    auto events = global.DynamicExpDropEvents;
    for (int32_t i = events.Length() - 1; i >= 0; --i) {
        const DynamicExpDropEvents event = events[i];
        events.RemoveAt(i);
        // The event is already off the list, so a failed roll uses it up. The negated comparison
        // also turns a NaN chance into a failure.
        if (!(global.Random->NextFloat() < event.Prob)) continue;
        const float wanted =
            global.GetWantExp(platform::engine::SaturatingCast<int32_t>(global.MissionTime())) + global.ExtraExp();
        // With Factor 1, an average of 10, 500 wanted and 300 dropped, the base is 10 * (1 + 2) =
        // 30. Before anything has dropped the boost is 1, which doubles the average.
        const float base = event.Factor * global.AvgExp() * (1 + CurveBoost(wanted, global.TotalDropExp()));
        const float r2 = global.Random->NextFloat();
        // Spreads the amount from 0.75 to 1.25 of the base: a base of 40 gives 30 to 50.
        const int32_t amount = platform::engine::SaturatingCast<int32_t>(0.75f * base + (1.25f * base - 0.75f * base) * r2);
        // Also ends a negative or zero base, though the second random draw has been spent by then.
        if (amount < 1) continue;
        cmd.AppendToBuffer(global.Entity, DynamicDrop(GetExpDropItemId(amount), event.Pos, amount));
        // At once, so the next event of this run already sees the drop.
        global.SetTotalDropExp(AddSaturated(global.TotalDropExp(), amount));
    }
}

void FactoryDropItemSystem::DropGold(GlobalAspect& global, platform::ecs::CommandBuffer& cmd) {
    auto events = global.DynamicGoldDropEvents;
    for (int32_t i = events.Length() - 1; i >= 0; --i) {
        const DynamicGoldDropEvents event = events[i];
        events.RemoveAt(i);
        if (!(global.Random->NextFloat() < event.Prob)) continue;
        const float wanted =
            global.GetWantGold(platform::engine::SaturatingCast<int32_t>(global.MissionTime())) + global.ExtraGold();
        const float base = event.Factor * global.AvgGold() * (1 + CurveBoost(wanted, global.TotalDropGold()));
        if (!(base > 0)) continue;  // unlike experience, no second draw for nothing
        const float r2 = global.Random->NextFloat();
        // The spread reaches only from 0.75 of the base up to the base itself: 40 gives 30 to 40,
        // where experience would go to 50.
        const int32_t amount = platform::engine::SaturatingCast<int32_t>(0.75f * base + (base - 0.75f * base) * r2);
        if (amount < 1) continue;
        cmd.AppendToBuffer(global.Entity, DynamicDrop(GetGoldDropItemId(amount), event.Pos, amount));
        // Counted when the request is made, not when the item is built, so requests still waiting
        // in the queue already hold back later drops.
        global.SetTotalDropGold(AddSaturated(global.TotalDropGold(), amount));
    }
}

}  // namespace battle
