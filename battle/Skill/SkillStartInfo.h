// Where and how a skill was started.
#pragma once

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SkillStartInfo {
    bool IsBindSkill = false;
    float CastDelayTime = 0;
    platform::ecs::Entity StartEntity;
    platform::engine::float3 StartPos;

    template <class F>
    void VisitEntities(F&& f) { f(StartEntity); }
};

}  // namespace battle
