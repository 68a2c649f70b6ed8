// Colour of a damage digit ("_Color").
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct MaterialColor {
    platform::engine::float4 Value;
};

}  // namespace battle
