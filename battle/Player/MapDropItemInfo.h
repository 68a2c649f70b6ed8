// One map item the hero collected: which, where it lay and its slot.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct MapDropItemInfo {
    int32_t DropItemId = 0;
    platform::engine::float3 Pos;
    int32_t Slot = 0;
};

}  // namespace battle
