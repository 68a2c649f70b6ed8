// The mission's map items, from the fight input, in list order; never emptied.
#pragma once

#include "battle/Player/MapDropItemInfo.h"

namespace battle {

struct MapDropItemList {
    static constexpr int InlineCapacity = 8;

    MapDropItemInfo Value;
};

}  // namespace battle
