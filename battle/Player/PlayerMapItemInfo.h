// Map items the hero collected.
#pragma once

#include <cstdint>

#include "battle/Player/MapDropItemInfo.h"

namespace battle {

struct PlayerMapItemInfo {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 4;

    MapDropItemInfo Value;
};

}  // namespace battle
