// A request to destroy every effect of one instance id.
#pragma once

#include <cstdint>

namespace battle {

struct EffectDestroyBuffer {
    static constexpr int InlineCapacity = 8;

    uint32_t Uid = 0;  // matches EffectProperties.Uid; 0 matches nothing
};

}  // namespace battle
