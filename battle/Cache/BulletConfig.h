// A "Bullet" row as the battle reads it. The boss and elite factors are never 0 or negative here:
// the build turns those into 1.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionBulletType.h"
#include "app/Game/EDamageCalc.h"
#include "app/Game/EDamageShape.h"
#include "app/Game/EHitRule.h"

namespace battle {

struct BulletConfig {
    int32_t Id = 0;
    int32_t ResourceId = 0;
    int32_t ClassId = 0;
    float Scale = 0;
    float ContTime = 0;
    float Velocity = 0;
    float Acceleration = 0;
    float BombRadius = 0;
    float HitForce = 0;
    bool BanHit = false;
    bool BanTurn = false;
    int32_t AttachBuffId = 0;
    int32_t HorizCount = 0;
    float HorizDist = 0;
    float SplitTime = 0;
    int32_t SplitCount = 0;
    float SplitAngle = 0;
    int32_t SplitBulletId = 0;
    int32_t DamageCount = 0;
    int32_t BounceCount = 0;
    int32_t BombEffectId = 0;
    int32_t HitEffectId = 0;
    app::EDamageCalc DamageCalc{};
    float DamageFactor = 0;
    int32_t HitSound = 0;
    int32_t BombSound = 0;
    float BombShakeRadius = 0;
    float BombShakeTime = 0;
    float SelfRotateSpeed = 0;
    app::EHitRule HitSameTeam{};
    float SkillOffset = 0;
    float BossDamageFactor = 0;
    float EliteDamageFactor = 0;
    int32_t TailResource = 0;
    int32_t TailCount = 0;
    app::ECollisionBulletType CollisionWithBullet{};
    bool UnderCreature = false;
    float DamageInterval = 0;
    int32_t Behaviour = 0;
    app::EDamageShape DamageShape{};
    float DamageShapeParam = 0;
    // Not a cell: worked out when the cache is built. How many bullets deep a bullet of this row
    // may go on making bullets from bullets (the longest road through the rows its bullets make).
    int32_t DepthBudget = 0;
};

}  // namespace battle
