// While enabled the creature takes no damage.
#pragma once

namespace battle {

struct DisableHurtTag {
    static constexpr bool Enableable = true;

    float Timer = 0;
    float ContTime = 0;
};

}  // namespace battle
