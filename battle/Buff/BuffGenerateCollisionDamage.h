// The part of a buff that gives its owner contact damage.
#pragma once

#include <cstdint>

#include "app/Game/EDamageCalc.h"

namespace battle {

struct BuffGenerateCollisionDamage {
    static constexpr bool Enableable = true;
    app::EDamageCalc DamageCalc = app::EDamageCalc::RoleDamage;
    float Factor = 0;
    float Interval = 0;
    float Range = 0;
    int32_t SoundId = 0;
};

}  // namespace battle
