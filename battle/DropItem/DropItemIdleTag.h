// Enabled while a drop item lies waiting on the ground.
#pragma once

#include <cstdint>

namespace battle {

struct DropItemIdleTag {
    static constexpr bool Enableable = true;

    int32_t Id = 0;  // drop config id
    float CreateTime = 0;
};

}  // namespace battle
