// What a drop item is: its config row, the creature class it came from and the amounts of a
// dynamic drop.
#pragma once

#include <cstdint>

#include "app/Game/ECreatureType.h"

namespace battle {

struct DropItemProperties {
    int32_t Id = 0;  // drop item config id
    app::ECreatureType FromCreatureType{};
    int32_t DynamicParam1 = 0;
    int32_t DynamicParam2 = 0;
    int32_t DynamicParam3 = 0;
    int32_t DynamicParam4 = 0;
};

}  // namespace battle
