// A creature being pulled to a point.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreatureAbsorbTag {
    static constexpr bool Enableable = true;

    platform::engine::float3 Target;
    float Speed = 0;
    float Timer = 0;
    float DestroyDelay = 0;
};

}  // namespace battle
