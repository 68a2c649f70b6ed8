// An effect that moves along a direction for a while.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct AnimationMoveComponent {
    float Speed = 0;
    platform::engine::float3 Forward;
    float TotalTime = 0;
    float CurTime = 0;
};

}  // namespace battle
