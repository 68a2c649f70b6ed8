// An attachment's pose relative to its parent: an unrotated, unscaled offset (z adds depth), its
// own rotation (composed as parent x local) and a factor on the parent's scale.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct XLocal {
    platform::engine::float3 Position;
    platform::engine::quaternion Rotation;
    float Scale = 1;
};

}  // namespace battle
