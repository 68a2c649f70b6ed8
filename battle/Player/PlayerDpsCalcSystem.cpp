/*
 * Folds one buffer of hits into another of running totals on the same entity, then empties and
 * disables the hit buffer.
 */
#include "battle/Player/PlayerDpsCalcSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

void PlayerDpsCalcSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Sources_ = Query<platform::ecs::Buffer<LocalPlayerDpsBuffer>, platform::ecs::Buffer<DpsCalcBuffer>>();
}

void PlayerDpsCalcSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    Sources_.ParallelForEach([&](Entity e, int32_t index, DynamicBuffer<LocalPlayerDpsBuffer> rows,
                                 DynamicBuffer<DpsCalcBuffer> hits) {
        // With rows for ids 0 and 7, hits of 10 and 5 from 0 and 4 from 7 add 15 and 4.
        for (int32_t r = 0; r < rows.Length(); ++r)
            for (int32_t h = 0; h < hits.Length(); ++h)
                if (hits[h].SummonId == rows[r].SummonId) rows[r].DpsTotalDamage += hits[h].Damage;
        // Emptied so that no hit is added twice; hits that matched no row are dropped here too.
        hits.Clear();
        writer.SetBufferEnabled<DpsCalcBuffer>(index, e, false);
    });
}

}  // namespace battle
