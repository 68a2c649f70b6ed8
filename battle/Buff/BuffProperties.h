// The main record of a buff entity. A creature's BuffEntities entry whose entity lacks it is dead.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"

namespace battle {

struct BuffProperties {
    int32_t BuffId = 0;
    int32_t Group = 0;
    platform::ecs::Entity Attacker;
    platform::ecs::Entity Master;
    int32_t Layer = 0;           // stack count, 1 at creation
    uint32_t LoopEffectUid = 0;  // 0: none

    template <class F>
    void VisitEntities(F&& f) {
        f(Attacker);
        f(Master);
    }
};

}  // namespace battle
