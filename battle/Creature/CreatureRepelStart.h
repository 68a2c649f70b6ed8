// A knock-back request.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

// Carries one push: its direction and force, a scale limit, a time and a cool-down; the default
// has no force.
struct CreatureRepelStart {
    static constexpr bool Enableable = true;

    platform::engine::float3 Forward;
    float Force = 0;
    bool IsPhysics = false;
    float RepelMaxScale = 0;
    float RepelTime = 0;
    float RepelCd = 0;
};

}  // namespace battle
