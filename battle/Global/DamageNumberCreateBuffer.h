// A request for one floating damage number.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle {

struct DamageNumberCreateBuffer {
    static constexpr int InlineCapacity = 8;

    int32_t Number = 0;
    platform::engine::float3 Position;
    float MoveTime = 0;
    float MoveSpeed = 0;
    float ToScale = 0;
    platform::engine::float4 Color;  // red, green, blue, alpha
    int32_t PrefixMark = 0;  // above 0: one extra glyph before the digits
    bool IsMiss = false;     // show the dodge mark instead of the number
};

}  // namespace battle
