// A creature's current muzzle position.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreatureMuzzlePos {
    platform::engine::float3 Value;
};

}  // namespace battle
