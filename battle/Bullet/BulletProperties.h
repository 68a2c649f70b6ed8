// The main component of a bullet. ShootPos starts the current straight leg, RunningTime counts its
// seconds; V1, V2 and VTurn are the speeds of the two motion channels and of the orbit.
#pragma once

#include <cstdint>

#include "app/Game/EDamageShape.h"
#include "battle/Bullet/EHeadingMethod.h"
#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct BulletProperties {
    using float3 = platform::engine::float3;
    using Entity = platform::ecs::Entity;

    int32_t BulletId = 0;
    float CreateTime = 0;
    float BombRadius = 0;
    battle::AtkValue AtkValue;
    Entity MasterCreature;  // the shooter
    float HitForce = 0;
    Entity ForceHitCreature;
    float3 ShootPos;
    Entity SkillEntity;
    bool AllowSkillEndAction = false;
    int32_t SkillEndActionIndex = 0;
    int32_t DepthBudget = 0;  // at 0 the bullet neither splits nor shoots nor explodes into others
    bool BanBuff = false;
    Entity TransformParent;
    float ResourceScale = 0;
    int32_t MaxBounceCount = 0;
    int32_t MaxDamageCount = 0;
    int32_t CurrBounceCount = 0;
    int32_t CurrDamageCount = 0;
    float ContTime = 0;
    float RunningTime = 0;
    float3 RunningDirection;
    float SelfRotateSpeed = 0;
    Entity SkillTraceTarget;
    Entity HeadingToTarget;
    float3 HeadingOffset;
    EHeadingMethod HeadingMethod = EHeadingMethod::None;
    int32_t HeadBehaviourId = 0;
    app::EDamageShape DamageShape{};
    float DamageShapeParam = 0;
    float CurDist = 0;
    float ForceDistance = 0;
    float3 D1;
    float V1 = 0;
    float A1 = 0;
    float3 D2;
    float V2 = 0;
    float A2 = 0;
    float VTurn = 0;
    float ATurn = 0;
    Entity AroundEntity;
    float3 AroundPos;
    float AroundRadiusX = 0;
    float AroundRadiusY = 0;
    bool ReverseAroundDirection = false;
    float AroundAngle = 0;
    float AroundTimer = 0;
    float3 AroundCenterOffset;
    float AroundRadiusAddSpeed = 0;
    bool Reflected = false;
    float SourceScale = 0;

    template <class F>
    void VisitEntities(F&& f) {
        f(MasterCreature);
        f(ForceHitCreature);
        f(SkillEntity);
        f(TransformParent);
        f(SkillTraceTarget);
        f(HeadingToTarget);
        f(AroundEntity);
    }
};

}  // namespace battle
