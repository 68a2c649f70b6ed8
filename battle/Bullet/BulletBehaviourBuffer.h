// Behaviour rows attached to a bullet, with their trigger state.
#pragma once

#include <cstdint>

namespace battle {

struct BulletBehaviourBuffer {
    static constexpr bool Enableable = true;
    int32_t Id = 0;
    bool TriggerFinished = false;
    float CountFlag = 0;
    int32_t TriggerCount = 0;
    bool InDelay = false;
    bool InCd = false;
    float WaitSec = 0;
    float Timer = 0;
};

}  // namespace battle
