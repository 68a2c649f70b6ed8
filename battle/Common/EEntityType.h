// Draw-depth classes of battle entities.
#pragma once

#include <cstdint>

namespace battle {

enum class EEntityType : int32_t {
    Creature = 0,
    UnderCreature = 1,
    Effect = 2,
    DropItem = 3,
    DamageNumber = 4,
    Bullet = 5,
    ProgressBar = 6,
    Shadow = 7,
};

}  // namespace battle
