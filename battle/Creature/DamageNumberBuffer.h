// Damage numbers a creature is to show.
#pragma once

#include <cstdint>

namespace battle {

struct DamageNumberBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 4;

    int32_t Value = 0;
    bool IsDodge = false;
    bool IsCrit = false;
    bool IsSuperCrit = false;
    bool IsFatalHit = false;
    bool IsCure = false;
    bool IsShield = false;
};

}  // namespace battle
