// One candidate chunk template of a side; (MissionId, Id) names its MapResource row.
#pragma once

#include <cstdint>

namespace battle {

struct MapRandomData {
    int32_t MissionId = 0;
    int32_t Id = 0;
    float Prob = 0;  // weight
};

}  // namespace battle
