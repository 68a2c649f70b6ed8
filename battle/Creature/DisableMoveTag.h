// While enabled the creature does not move.
#pragma once

namespace battle {

struct DisableMoveTag {
    static constexpr bool Enableable = true;
    float Timer = 0;
    float DestroyDelay = 0;  // seconds the lock lasts; 0 or less: until disabled
};

}  // namespace battle
