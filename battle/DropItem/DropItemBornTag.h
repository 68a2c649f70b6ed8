// The birth hop of a drop item; enabled from construction until the hop is over.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct DropItemBornTag {
    static constexpr bool Enableable = true;

    bool BInit = false;
    platform::engine::float3 CenterPos;
    float LRDist = 0;
    float Radius = 0;
    float CurrAngle = 0;
    float AngleCount = 0;
    bool ToRight = false;
    int32_t TotalCount = 0;
    int32_t CurCount = 0;
    bool BFinished = false;
};

}  // namespace battle
