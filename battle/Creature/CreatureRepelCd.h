// Knock-back cool-down of a creature.
#pragma once

namespace battle {

struct CreatureRepelCd {
    static constexpr bool Enableable = true;

    float Timer = 0;
};

}  // namespace battle
