// How every starter sends an idle drop item to the hero: flight at the row's speed, away phase
// first, and the idle state left, recorded in the starter's own command buffer.
#pragma once

#include <cstdint>

#include "battle/Cache/DropItemConfig.h"
#include "battle/DropItem/DropItemFlyTag.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct DropItemFlight {
    static DropItemFlyTag Start(const DropItemConfig& row) { return {row.Speed, false, 0}; }

    static void Begin(platform::ecs::Entity item, const DropItemConfig& row, platform::ecs::CommandBuffer& cmd) {
        cmd.SetComponent(item, Start(row));
        cmd.SetComponentEnabled<DropItemFlyTag>(item, true);
        cmd.SetComponentEnabled<DropItemIdleTag>(item, false);
    }
    static void Begin(platform::ecs::Entity item, const DropItemConfig& row,
                      platform::ecs::CommandBuffer::ParallelWriter writer, int32_t sortKey) {
        writer.SetComponent(sortKey, item, Start(row));
        writer.SetComponentEnabled<DropItemFlyTag>(sortKey, item, true);
        writer.SetComponentEnabled<DropItemIdleTag>(sortKey, item, false);
    }
};

}  // namespace battle
