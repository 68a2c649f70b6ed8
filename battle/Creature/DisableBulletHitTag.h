// While enabled bullets pass through the creature.
#pragma once

namespace battle {

struct DisableBulletHitTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
