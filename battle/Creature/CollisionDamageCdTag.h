// Contact-damage cool-down of a creature.
#pragma once

namespace battle {

struct CollisionDamageCdTag {
    static constexpr bool Enableable = true;

    float Value = 0;
};

}  // namespace battle
