// The buff entities acting on a creature, in the order they were added. Entries may be dead until
// the late phase prunes them.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct BuffEntities {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 8;

    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
