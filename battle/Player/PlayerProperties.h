// The hero's record.
#pragma once

#include <cstdint>

namespace battle {

struct PlayerProperties {
    int32_t Id = 0;  // character id
    int32_t ServantCount = 0;
    int32_t WaitingServantId = 0;
    float WaitingServantIdDelay = 0;
    float AimAngle = 0;
    // Seconds of frame time the queue has waited for WaitingServantId to appear; a servant that
    // never appears (its summon refused, or dead in the frame it was made) is given up after
    // UILearnSkillSystem::ServantWaitLimit.
    float WaitingServantIdTime = 0;
};

}  // namespace battle
