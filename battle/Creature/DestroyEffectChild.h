// Uids of a creature's bound child effects that are to be destroyed.
#pragma once

#include <cstdint>

namespace battle {

struct DestroyEffectChild {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 2;

    uint32_t Uid = 0;
};

}  // namespace battle
