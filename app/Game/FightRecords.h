// The small records of the fight input's lists.
#pragma once

#include <cstdint>

#include "app/Game/ECreatureType.h"

namespace app {

// One servant of the line-up and the attack it gets when summoned.
struct ServantProps {
    float Atk = 0;
    int32_t MonsterId = 0;
};

// An extra skill for every servant of one monster id.
struct ServantSkills {
    int32_t MonsterId = 0;
    int32_t SkillId = 0;
};

// An item laid on the map at (X, Y, 0); Slot is the scripts' own number for it.
struct MissionItemInfo {
    int32_t DropItemId = 0;
    float X = 0;
    float Y = 0;
    int32_t Slot = 0;
};

// A scripted drop: Count copies of one drop item.
struct MissionItemDrop {
    int32_t DropItemId = 0;
    int32_t Count = 0;
    friend bool operator==(const MissionItemDrop&, const MissionItemDrop&) = default;
};

// Living monsters of one id in a saved battle, brought back when it is resumed.
struct TSMonsterInfo {
    int32_t MonsterId = 0;
    int32_t Count = 0;
    ECreatureType Type{};
};

}  // namespace app
