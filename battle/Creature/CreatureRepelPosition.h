// A scripted knock-back slide in progress.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreatureRepelPosition {
    static constexpr bool Enableable = true;

    platform::engine::float3 Forward;
    float Distance = 0;
    float MaxScale = 0;
    float ContTime = 0;
    float Timer = 0;
    platform::engine::float3 TargetPos;
    float ExtraScale = 0;
};

}  // namespace battle
