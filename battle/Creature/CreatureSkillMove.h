// A skill-driven walk to a target.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// Holds a walk's goal both as an entity and as a point, with a stop distance and time;
// VisitEntities exposes the entity.
struct CreatureSkillMove {
    static constexpr bool Enableable = true;

    platform::ecs::Entity Target;
    platform::engine::float3 TargetPos;
    float StopDist = 0;
    float StopTime = 0;

    template <class F>
    void VisitEntities(F&& f) {
        f(Target);
    }
};

}  // namespace battle
