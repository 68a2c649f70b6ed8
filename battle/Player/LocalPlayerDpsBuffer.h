// Damage dealt per source since its start time: the hero's own row (SummonId 0) and one per servant.
#pragma once

#include <cstdint>

namespace battle {

struct LocalPlayerDpsBuffer {
    static constexpr int InlineCapacity = 4;

    int32_t SummonId = 0;
    float DpsTotalDamage = 0;
    float DpsStartTime = 0;  // seconds of battle time
};

}  // namespace battle
