// A bullet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/ECollisionBulletType.h"
#include "app/Game/EDamageCalc.h"
#include "app/Game/EDamageShape.h"
#include "app/Game/EHitRule.h"

namespace app {

// Describes one row of the "Bullet" table as plain data; nothing here moves a bullet or deals
// damage. GetDeploy hands out a shared pointer to a const row, so values that change during a
// bullet's flight have to be kept elsewhere. The numbers start at 0, Scale and DamageFactor
// included, so a record that was never filled describes a bullet without size.
struct BulletDeploy : DeployAccess<BulletDeploy> {
    static constexpr std::string_view TableName = "Bullet";

    int32_t id = 0;
    std::string Name;
    int32_t ClassId = 0;
    int32_t ResourceId = 0;
    float Scale = 0;
    float ContTime = 0;
    float Velocity = 0;
    float Acceleration = 0;
    float BombRadius = 0;
    bool BanHit = false;
    bool BanTurn = false;
    float HitForce = 0;
    int32_t AttachBuffId = 0;
    int32_t SplitCount = 0;
    float SplitTime = 0;
    float SplitAngle = 0;
    int32_t SplitBulletId = 0;
    int32_t HorizCount = 0;
    float HorizDist = 0;
    int32_t DamageCount = 0;
    int32_t BounceCount = 0;
    int32_t BombEffectId = 0;
    int32_t HitEffectId = 0;
    int32_t HitSound = 0;
    int32_t BombSound = 0;
    float BombShakeRadius = 0;
    float BombShakeTime = 0;
    // Empty braces give 0, which is RoleDamage; None is 100. An unset DamageCalc therefore does
    // not mean "no damage".
    EDamageCalc DamageCalc{};
    float DamageFactor = 0;
    float SelfRotateSpeed = 0;
    // This is a four-way rule and not a yes or no, whatever the name suggests; it starts as Enemy.
    EHitRule HitSameTeam{};
    float SkillOffset = 0;
    float BossDamageFactor = 0;
    float EliteDamageFactor = 0;
    int32_t TailResouce = 0;
    int32_t TailCount = 0;
    ECollisionBulletType CollisionWithBullet{};
    float DamageInterval = 0;
    bool UnderCreature = false;
    int32_t Behaviour = 0;
    EDamageShape DamageShape{};
    float DamageShapeParam = 0;

    REFLECT_DERIVED(BulletDeploy, BaseDeploy, id, Name, ClassId, ResourceId, Scale, ContTime, Velocity,
        Acceleration, BombRadius, BanHit, BanTurn, HitForce, AttachBuffId, SplitCount, SplitTime, SplitAngle,
        SplitBulletId, HorizCount, HorizDist, DamageCount, BounceCount, BombEffectId, HitEffectId, HitSound,
        BombSound, BombShakeRadius, BombShakeTime, DamageCalc, DamageFactor, SelfRotateSpeed, HitSameTeam,
        SkillOffset, BossDamageFactor, EliteDamageFactor, TailResouce, TailCount, CollisionWithBullet,
        DamageInterval, UnderCreature, Behaviour, DamageShape, DamageShapeParam)
};

// Made once, in BulletDeploy.cpp.
extern template const RecordClass& RecordClass::Of<BulletDeploy>();

}  // namespace app
