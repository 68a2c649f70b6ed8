// A creature was just hit.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"

namespace battle {

struct EnterHitTag {
    static constexpr bool Enableable = true;

    platform::ecs::Entity Attacker;

    template <class F>
    void VisitEntities(F&& f) {
        f(Attacker);
    }
};

}  // namespace battle
