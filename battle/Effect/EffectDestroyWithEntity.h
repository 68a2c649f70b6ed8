// While enabled the effect ends when Value is gone.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct EffectDestroyWithEntity {
    static constexpr bool Enableable = true;
    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
