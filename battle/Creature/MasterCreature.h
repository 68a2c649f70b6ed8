// The creature that owns a buff or skill entity.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct MasterCreature {
    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
