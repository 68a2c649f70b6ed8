// A dash request.
#pragma once

#include <cstdint>

#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// Holds one dash request as plain data: movement values, skill values and the previous target with
// its position.
struct DashStartTag {
    static constexpr bool Enableable = true;

    platform::engine::float3 Pos;
    float Speed = 0;
    int32_t ShadowResourceId = 0;
    int32_t ShadowCount = 0;
    int32_t EffectId = 0;
    int32_t AfterSkillId = 0;
    int32_t RootSkillId = 0;
    battle::AtkValue SkillAtkValue;
    int32_t SkillRecursionCount = 0;
    int32_t SkillMaxRecursion = 0;
    platform::ecs::Entity PrevTarget;
    platform::engine::float3 PrevTargetPos;
    bool DisableCollision = false;
    float ForceDist = 0;
    int32_t BounceCount = 0;

    // PrevTarget is the only Entity field; it is passed by reference, so a visitor can replace it
    // in place. An Entity field added here needs its own call.
    template <class F>
    void VisitEntities(F&& f) {
        f(PrevTarget);
    }
};

}  // namespace battle
