// A request that the creature's death system kill the creature in its next run.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace battle {

struct EnterDieTag {
    static constexpr bool Enableable = true;

    bool FromHatch = false;
    bool BanDrop = false;     // no drops
    bool BanTrigger = false;  // no OnDead skill trigger
    platform::engine::float3 HitForward;
};

}  // namespace battle
