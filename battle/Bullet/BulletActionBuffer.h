// Behaviour actions a bullet is to carry out.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct BulletActionBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 4;

    int32_t BehaviourId = 0;
    platform::engine::float3 HitNormal;
};

}  // namespace battle
