// What a monster drops when it dies.
#pragma once

#include <cstdint>

namespace battle {

struct MonsterDropInfo {
    static constexpr int InlineCapacity = 4;

    bool IsExp = false;
    bool IsGold = false;
    int32_t ItemId = 0;
    int32_t ItemCount = 0;
};

}  // namespace battle
