// A request to give a creature a skill; the skill factory takes one a frame, the oldest first.
#pragma once

#include <cstdint>

#include "battle/Global/AtkValue.h"
#include "battle/Skill/SkillPrevTarget.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct CreateSkillBuffer {
    static constexpr int InlineCapacity = 16;

    platform::ecs::Entity Master;
    int32_t SkillId = 0;
    battle::AtkValue AtkValue;
    platform::ecs::Entity StartEntity;
    platform::engine::float3 StartPos;
    int32_t RootSkillId = 0;  // first skill of a chain of sub-skills; 0 for a learnt skill
    float CastDelay = 0;      // seconds before the first cast
    int32_t Recursion = 0;    // depth of this sub-skill in its chain
    int32_t MaxRecursion = 0;
    SkillPrevTarget PrevTarget;

    CreateSkillBuffer() = default;
    CreateSkillBuffer(platform::ecs::Entity master, int32_t skillId, battle::AtkValue atkValue,
                      platform::ecs::Entity startEntity, platform::engine::float3 startPos,
                      SkillPrevTarget prevInfo = {}, int32_t rootSkillId = 0, float castDelay = 0,
                      int32_t recursion = 0, int32_t maxRecursion = 0)
        : Master(master), SkillId(skillId), AtkValue(atkValue), StartEntity(startEntity), StartPos(startPos),
          RootSkillId(rootSkillId), CastDelay(castDelay), Recursion(recursion), MaxRecursion(maxRecursion),
          PrevTarget(prevInfo) {}

    template <class F>
    void VisitEntities(F&& f) {
        f(Master);
        f(StartEntity);
        PrevTarget.VisitEntities(f);
    }
};

}  // namespace battle
