// Damage dealt, for the damage-per-second statistics.
#pragma once

#include <cstdint>

namespace battle {

struct DpsCalcBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 8;

    float Damage = 0;
    int32_t SummonId = 0;
};

}  // namespace battle
