// Pickups waiting for the hero.
#pragma once

#include <cstdint>

#include "app/Game/ECreatureType.h"
#include "app/Game/EDropItemAction.h"

namespace battle {

// A pickup's action with its four parameters, plus the item it came from and the creature type
// that item is attributed to.
struct PickupBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 4;

    app::EDropItemAction Action{};
    app::ECreatureType FromCreatureType{};
    int32_t DropItemId = 0;
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
};

}  // namespace battle
