// The boss the battle UI shows.
#pragma once

#include <cstdint>

namespace battle {

struct GlobalBossInfo {
    int32_t MonsterId = 0;
    float HpPercent = 0;

    friend bool operator==(const GlobalBossInfo&, const GlobalBossInfo&) = default;
};

}  // namespace battle
