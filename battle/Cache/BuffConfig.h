// A "Buff" row as the battle reads it.
#pragma once

#include <cstdint>

#include "app/Game/BuffType.h"
#include "app/Game/EBuffMoveStatus.h"
#include "app/Game/EInfluenceSummon.h"

namespace battle {

// Plain value copy of one buff row: the cache build fills it member by member, and a lookup by Id
// copies it out whole. Each member has a zero default, so a fresh row reads as empty.
struct BuffConfig {
    int32_t Id = 0;
    float Duration = 0;
    int32_t LayerLimit = 0;
    int32_t Group = 0;
    int32_t EffectId = 0;
    int32_t RemoveEffectId = 0;
    app::BuffType BuffType{};
    app::EInfluenceSummon InfluenceSummon{};
    int32_t InfluenceSummonId = 0;
    app::EBuffMoveStatus NeedMoveStatus{};
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
    double Param5 = 0;
    double Param6 = 0;
    double Param7 = 0;
    double Param8 = 0;
};

}  // namespace battle
