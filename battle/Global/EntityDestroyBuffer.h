// A request to destroy an entity at the very end of the frame in which the request became visible.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct EntityDestroyBuffer {
    static constexpr int InlineCapacity = 8;

    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
