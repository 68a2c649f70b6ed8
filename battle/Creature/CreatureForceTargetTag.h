// A creature forced to walk to a point (taunt).
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreatureForceTargetTag {
    static constexpr bool Enableable = true;

    platform::engine::float3 Target;
    float Timer = 0;
    float DestroyDelay = 0;
};

}  // namespace battle
