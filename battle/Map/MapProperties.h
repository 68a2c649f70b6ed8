#pragma once

#include <cstdint>

namespace battle {

// Added to the map entity once the map is laid out.
struct MapProperties {
    float ChunkSize = 0;
    int32_t WidthLimit = 0;
    int32_t HeightLimit = 0;
};

}  // namespace battle
