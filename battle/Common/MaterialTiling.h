// Per-entity texture tiling of the material ("_Tiling"): (1, 1) plain, (-1, 1) mirrored, (0, 0) hides a batched sprite.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct MaterialTiling {
    platform::engine::float2 Value{1, 1};
};

}  // namespace battle
