// A mark on a victim: every hit it takes heals the named attacker by a share of the damage.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct BuffTransfusion {
    static constexpr bool Enableable = true;
    float Factor = 0;
    platform::ecs::Entity Attacker;  // receives the heal

    template <class F>
    void VisitEntities(F&& f) { f(Attacker); }
};

}  // namespace battle
