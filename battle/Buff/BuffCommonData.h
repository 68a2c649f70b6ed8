// The generic modifier payload of a buff, filled from its row by the buff system. The sums read it
// whether enabled or not.
#pragma once

#include <cstdint>

namespace battle {

struct BuffCommonData {
    static constexpr bool Enableable = true;

    float MaxLimit = 0;   // cap of one buff's share in the percent-scaled sum; used when > 0
    float AddFactor = 0;  // percentage modifier: 0.2 is +20 %
    float AddValue = 0;   // flat modifier
    int32_t CheckInt1 = 0;  // filters: 0 passes, else must equal the caller's value
    int32_t CheckInt2 = 0;
    int32_t CheckInt3 = 0;
    bool CheckBool1 = false;   // when set the caller's flag must be true
    float CheckFloatMin = 0;   // window on the caller's number, each bound used when > 0
    float CheckFloatMax = 0;
    int32_t AttachInt = 0;     // an id the buff carries
    float TempData = 0;
};

}  // namespace battle
