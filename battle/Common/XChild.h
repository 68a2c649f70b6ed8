// A parent's attachments, one per element; enabled while it may hold entries. Entries may be dead
// until the late phase prunes them.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct XChild {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 4;

    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
