// A request for the scene-object view of a map chunk; the map view-link system loads the chunk of that mission and removes the request.
#pragma once

#include <cstdint>

namespace battle {

struct HybridLinkMapTag {
    int32_t MapId = 0;  // the map-chunk row id
    int32_t MissionId = 0;
};

}  // namespace battle
