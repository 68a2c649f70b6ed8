// Elements a buff may attach to its owner's hits; counts only while enabled.
#pragma once

#include <cstdint>

namespace battle {

struct BuffAttachElement {
    static constexpr bool Enableable = true;
    float Prob = 0;  // chance in [0, 1]
    int32_t Value1 = 0;  // element ids; 0 or less: empty slot
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int32_t Value4 = 0;
};

}  // namespace battle
