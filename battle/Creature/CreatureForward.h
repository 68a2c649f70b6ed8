// Where a creature faces and last moved, and whether its sprite is mirrored to the left.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreatureForward {
    platform::engine::float3 FaceForward;
    platform::engine::float3 MoveForward;
    bool LookingLeft = false;
};

}  // namespace battle
