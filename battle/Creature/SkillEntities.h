// The skill entities a creature owns, in the order they were built. Entries may be dead until the
// late phase prunes them.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct SkillEntities {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 8;

    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
