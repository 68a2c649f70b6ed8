// The part of a buff that gives its owner another buff at an interval.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"

namespace battle {

struct BuffIntervalAddBuff {
    static constexpr bool Enableable = true;
    float Interval = 0;
    float Timer = 0;
    int32_t AddBuffId = 0;
    platform::ecs::Entity Attacker;

    template <class F>
    void VisitEntities(F&& f) { f(Attacker); }
};

}  // namespace battle
