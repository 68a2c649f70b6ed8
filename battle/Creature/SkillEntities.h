// A creature's skill entities in the order they were built. Entries may be dead until the late phase.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct SkillEntities {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 2;
    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
