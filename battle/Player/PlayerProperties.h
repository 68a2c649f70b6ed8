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
};

}  // namespace battle
