// The target a casting skill hands to the sub-skill it creates.
#pragma once

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SkillPrevTarget {
    bool Enable = false;
    platform::ecs::Entity Target;
    platform::engine::float3 Pos;  // the target's position at hand-over

    template <class F>
    void VisitEntities(F&& f) { f(Target); }
};

}  // namespace battle
