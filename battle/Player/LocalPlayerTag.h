#pragma once

#include <cstdint>

namespace battle {

// Marks the one local hero.
struct LocalPlayerTag {
    int32_t Level = 0;
    int32_t NeedExp = 0;
};

}  // namespace battle
