// A skill picked up for a while.
#pragma once

#include <cstdint>

namespace battle {

struct PickupSkillTag {
    static constexpr bool Enableable = true;

    int32_t SkillId = 0;
    float ContTime = 0;
    float Timer = 0;
};

}  // namespace battle
