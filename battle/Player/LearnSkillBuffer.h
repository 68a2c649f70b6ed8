// The player's pending skill choices, on the local hero.
#pragma once

#include <cstdint>

namespace battle {

struct LearnSkillBuffer {
    static constexpr int InlineCapacity = 4;

    int32_t SkillId = 0;
    int32_t ServantId = 0;       // 0 or less: the hero learns it; otherwise the servant's monster id
    int32_t DelServantId_1 = 0;  // 1 or more: a servant merged away by this choice
    int32_t DelServantId_2 = 0;
    bool RemoveFlag = false;     // done; removed at the end of the update
};

}  // namespace battle
