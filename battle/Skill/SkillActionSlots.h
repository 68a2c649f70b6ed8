// The six end-action slots of a skill row, numbered 1 to 6 as the action entries name them.
#pragma once

#include <cstdint>

#include "battle/Cache/SkillConfig.h"

namespace battle {

struct SkillActionSlots {
    static constexpr int32_t Count = 6;

    // Slot 1 to 6; the caller checks the range.
    static const SkillActionConfig& Get(const SkillConfig& row, int32_t slot) {
        switch (slot) {
            case 1: return row.End1;
            case 2: return row.End2;
            case 3: return row.End3;
            case 4: return row.End4;
            case 5: return row.End5;
            default: return row.End6;
        }
    }
};

}  // namespace battle
