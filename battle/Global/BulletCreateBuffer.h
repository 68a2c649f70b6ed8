// A request for one bullet, built by the bullet factory in the next initialization phase.
#pragma once

#include <cstdint>

#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct BulletCreateBuffer {
    static constexpr int InlineCapacity = 8;

    int32_t BulletId = 0;
    battle::AtkValue AtkValue;
    platform::engine::float3 ShootPos;
    platform::engine::float3 Direction;  // on the XY plane
    platform::ecs::Entity ParentCreature;
    bool ImmediatelyBomb = false;
    float BombRadius = 0;
    platform::ecs::Entity ForceHitCreature;
    float ForceDistance = 0;
    platform::ecs::Entity TraceCreature;
    float ScaleFactor = 0;
    float SpeedFactor = 0;
    bool BanBuff = false;
    bool DisableSplit = false;
    // Of a bullet made from a bullet: what is left of its parent's depth budget. -1: the bullet's
    // row gives the budget.
    int32_t DepthBudget = -1;
    bool DisableHitForce = false;
    bool DisableBounce = false;
    platform::ecs::Entity SkillEntity;
    bool AllowSkillEndAction = false;
    int32_t SkillEndActionIndex = 0;
    platform::ecs::Entity TransformParent;
    platform::engine::float3 AroundPos;
    platform::ecs::Entity AroundEntity;
    float AroundRadiusX = 0;
    float AroundRadiusY = 0;
    float AroundDefaultAngle = 0;  // degrees
    bool ReverseAround = false;

    template <class F>
    void VisitEntities(F&& f) {
        f(ParentCreature);
        f(ForceHitCreature);
        f(TraceCreature);
        f(SkillEntity);
        f(TransformParent);
        f(AroundEntity);
    }
};

}  // namespace battle
