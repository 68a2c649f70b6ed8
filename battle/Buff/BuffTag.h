// What a buff is and where it came from; its BuffType is what every buff sum selects on.
#pragma once

#include <cstdint>

#include "app/Game/BuffType.h"
#include "app/Game/EBuffMoveStatus.h"
#include "app/Game/EInfluenceSummon.h"
#include "battle/Buff/EBuffFrom.h"

namespace battle {

struct BuffTag {
    int32_t BuffId = 0;
    app::BuffType BuffType = app::BuffType::None;
    EBuffFrom From = EBuffFrom::None;
    int32_t FromId = 0;  // the skill, bullet or element id of the source
    app::EBuffMoveStatus NeedMoveStatus = app::EBuffMoveStatus::None;
    app::EInfluenceSummon InfluenceSummon = app::EInfluenceSummon::OnlySelf;
    int32_t InfluenceSummonId = 0;  // a monster id; 0: any summon
};

}  // namespace battle
