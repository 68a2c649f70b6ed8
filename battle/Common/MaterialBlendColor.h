// Status and hit tint colour of the material ("_BlendColor").
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct MaterialBlendColor {
    platform::engine::float4 Value;
};

}  // namespace battle
