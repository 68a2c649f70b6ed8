// Per-entity texture offset of the material ("_Offset"); (1, 0) with tiling (-1, 1) mirrors a sprite.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct MaterialOffset {
    platform::engine::float2 Value;
};

}  // namespace battle
