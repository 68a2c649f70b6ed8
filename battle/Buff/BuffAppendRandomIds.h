// Ids a buff hands on to bullets or contact hits; counts only while enabled.
#pragma once

#include <cstdint>

namespace battle {

struct BuffAppendRandomIds {
    static constexpr bool Enableable = true;
    int32_t CheckInt1 = 0;
    int32_t CheckInt2 = 0;
    int32_t Append1 = 0;
    int32_t Append2 = 0;
    int32_t Append3 = 0;
    int32_t Append4 = 0;
};

}  // namespace battle
