// A monster's current target.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// Pairs a target point with an enemy entity; the teleport check tests HasTarget before it reads
// Pos.
struct MonsterTarget {
    bool HasTarget = false;
    platform::engine::float3 Pos;
    platform::ecs::Entity HatredEnemy;

    template <class F>
    void VisitEntities(F&& f) {
        f(HatredEnemy);
    }
};

}  // namespace battle
