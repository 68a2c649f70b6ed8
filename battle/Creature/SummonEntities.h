// A creature's live summons.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct SummonEntities {
    static constexpr int InlineCapacity = 2;
    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
