#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

// Baked on the map entity; the map set-up needs it.
struct MapGenerateData {
    platform::engine::float2 CurChunkIndex;
};

}  // namespace battle
