// A creature's shields; one with Value above 0 is up.
#pragma once

#include <cstdint>

namespace battle {

struct ShieldBuffer {
    int32_t Id = 0;
    int32_t Value = 0;
    int32_t MaxValue = 0;
    uint32_t ShieldEffectUid = 0;
    int32_t BreakSound = 0;
    int32_t BreakEffectId = 0;
    float ContTime = 0;
    float Timer = 0;
};

}  // namespace battle
