// A request to shake the camera; a radius or time of 0 or less is ignored.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct PlayCameraShakeBuffer {
    static constexpr int InlineCapacity = 2;

    float Radius = 0;
    float Time = 0;  // seconds
    platform::engine::float3 Pos;
};

}  // namespace battle
