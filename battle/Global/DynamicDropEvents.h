// A dead monster's chance of a dynamic experience or gold drop. The two queues share the layout
// but are distinct buffers, each with its own consumer pass.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct DynamicExpDropEvents {
    static constexpr int InlineCapacity = 8;

    platform::engine::float3 Pos;
    float Prob = 0;    // chance in [0, 1]
    float Factor = 0;
};

struct DynamicGoldDropEvents {
    static constexpr int InlineCapacity = 8;

    platform::engine::float3 Pos;
    float Prob = 0;
    float Factor = 0;
};

}  // namespace battle
