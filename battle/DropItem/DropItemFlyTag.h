// Enabled while a drop item flies to the hero.
#pragma once

namespace battle {

struct DropItemFlyTag {
    static constexpr bool Enableable = true;

    float Speed = 0;           // units per second
    bool BackAniFlag = false;  // false: away phase; true: homing phase
    float TimeSpent = 0;       // seconds in the current phase
};

}  // namespace battle
