// Index of a chunk already made, in the order made; the list only grows during a battle.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct MapGeneratedChunk {
    static constexpr int InlineCapacity = 8;

    platform::engine::float2 Value;
};

}  // namespace battle
