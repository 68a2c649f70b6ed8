// A request for a scene-object glyph of a damage number, made when the batched renderer is missing.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct HybridLinkDamageNumberTag {
    float Tile = 0;  // glyph index on the digit sheet
    platform::engine::float4 Color;
};

}  // namespace battle
