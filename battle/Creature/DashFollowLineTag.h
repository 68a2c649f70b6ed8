// A dash along a drawn line.
#pragma once

#include <cstdint>

namespace battle {

struct DashFollowLineTag {
    static constexpr bool Enableable = true;

    float Speed = 0;
    int32_t ShadowResourceId = 0;
    int32_t ShadowCount = 0;
    int32_t EffectId = 0;
};

}  // namespace battle
