// Lines a creature draws.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

// Describes one line by its two end points and an effect id that starts at 0.
struct CreatureDrawLineData {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 2;

    platform::engine::float3 Start;
    platform::engine::float3 End;
    uint32_t EffectUid = 0;
};

}  // namespace battle
