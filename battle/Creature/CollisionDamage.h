// A monster's contact damage.
#pragma once

#include <cstdint>

#include "app/Game/EDamageCalc.h"

namespace battle {

struct CollisionDamage {
    static constexpr bool Enableable = true;

    app::EDamageCalc DamageCalc{};
    float Factor = 0;
    float Interval = 0;  // seconds between contact hits
    float Range = 0;  // contact distance
    int32_t SoundId = 0;
};

}  // namespace battle
