// The main component of a bullet. ShootPos starts the current straight leg, RunningTime counts its
// seconds; V1, V2 and VTurn are the speeds of the two motion channels and of the orbit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/Game/EDamageShape.h"
#include "battle/Bullet/BulletFacing.h"
#include "battle/Bullet/EHeadingMethod.h"
#include "battle/Global/AtkValue.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct BulletProperties {
    using float3 = platform::engine::float3;
    using Entity = platform::ecs::Entity;

    // Ordered by how often the frame reads them. Every live bullet is visited each frame by the
    // owner check, the mover, the scale update and the hit test; what the owner check, the scale
    // and most of the hit test read fills the first 64 bytes, the rest of a straight flight the
    // next two lines, then what only orbits, homing, bounces, hits and the skill's end read. A row
    // is five whole cache lines (see the size checks below), so in the tables' 64-byte aligned
    // columns every row starts on a line of its own.
    int32_t BulletId = 0;
    Entity MasterCreature;  // the shooter
    float SourceScale = 0;
    bool BanBuff = false;
    bool Reflected = false;
    float ResourceScale = 0;
    float3 RunningDirection;
    float V1 = 0;
    float V2 = 0;
    float VTurn = 0;
    Entity ForceHitCreature;
    app::EDamageShape DamageShape{};
    float DamageShapeParam = 0;
    battle::AtkValue AtkValue;
    float BombRadius = 0;
    EHeadingMethod HeadingMethod = EHeadingMethod::None;
    Entity SkillTraceTarget;
    float ForceDistance = 0;
    float CurDist = 0;
    float3 AroundPos;
    Entity AroundEntity;
    float ContTime = 0;
    float RunningTime = 0;
    Entity TransformParent;
    float3 D1;
    float A1 = 0;
    float3 D2;
    float A2 = 0;
    float SelfRotateSpeed = 0;
    BulletFacing Facing;  // the mover's last facing, beside the direction it read
    int32_t HeadBehaviourId = 0;
    float ATurn = 0;
    float AroundRadiusX = 0;
    float AroundRadiusY = 0;
    bool ReverseAroundDirection = false;
    float AroundAngle = 0;
    float AroundTimer = 0;
    float3 AroundCenterOffset;
    float AroundRadiusAddSpeed = 0;
    float HitForce = 0;
    int32_t MaxBounceCount = 0;
    int32_t MaxDamageCount = 0;
    int32_t CurrBounceCount = 0;
    int32_t CurrDamageCount = 0;
    float3 ShootPos;
    float CreateTime = 0;
    Entity SkillEntity;
    bool AllowSkillEndAction = false;
    int32_t SkillEndActionIndex = 0;
    int32_t DepthBudget = 0;  // at 0 the bullet neither splits nor shoots nor explodes into others
    Entity HeadingToTarget;
    float3 HeadingOffset;
    std::byte RowPadding[8]{};  // zero, so equal bullets have equal bytes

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

static_assert(sizeof(BulletProperties) == 320, "a row of five whole cache lines");
static_assert(offsetof(BulletProperties, DamageShapeParam) + sizeof(float) <= 64,
              "what the owner check, the scale and the hit test read shares the first line");
static_assert(offsetof(BulletProperties, Facing) + sizeof(BulletFacing) <= 3 * 64,
              "a straight flight's kept facing is on the three lines the mover asks for");

}  // namespace battle
