// A request for drop items: Count items of one drop row, each made by its own constructor call.
#pragma once

#include <cstdint>

#include "app/Game/ECreatureType.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct DropItemCreateBuffer {
    static constexpr int InlineCapacity = 8;

    int32_t DropItemId = 0;  // 0 or less: removed without effect
    app::ECreatureType FromCreatureType{};  // 0 for dynamic drops
    platform::engine::float3 Pos;
    int32_t Count = 0;
    bool AvoidObstacle = false;  // set by some writers, read by no one
    float RandomRange = 0;       // half-width of the scatter on each axis; 0 or less: none
    int32_t DynamicParam1 = 0;   // the amount of a dynamic experience or gold drop
    int32_t DynamicParam2 = 0;
    int32_t DynamicParam3 = 0;
    int32_t DynamicParam4 = 0;
};

}  // namespace battle
