// A dash in progress.
#pragma once

#include <cstdint>

#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

// Holds the state of one running dash: its clock, direction and start point, the tail and bounce
// counters, and skill and target fields named as in DashStartTag. Scalar fields start at zero or
// false.
struct InDashingTag {
    static constexpr bool Enableable = true;

    float TotalTime = 0;
    float CurTime = 0;
    float Speed = 0;
    platform::engine::float3 Forward;
    platform::engine::float3 StartPos;
    int32_t TailResourceId = 0;
    int32_t TailCurrCount = 0;
    int32_t TailTotalCount = 0;
    float TailInterval = 0;
    float TailCreateTimer = 0;
    bool DisableCollision = false;
    bool DontCheckFence = false;
    int32_t MaxBounceCount = 0;
    int32_t CurBounceCount = 0;
    int32_t AfterSkillId = 0;
    int32_t RootSkillId = 0;
    int32_t SkillRecursionCount = 0;
    int32_t SkillMaxRecursion = 0;
    battle::AtkValue SkillAtkValue;
    platform::ecs::Entity PrevTarget;
    platform::engine::float3 PrevTargetPos;
    uint32_t EffectUid = 0;

    // Passes the one Entity field by reference, so a visitor can rewrite it; PrevTargetPos is a
    // separate value and is not touched.
    template <class F>
    void VisitEntities(F&& f) {
        f(PrevTarget);
    }
};

}  // namespace battle
