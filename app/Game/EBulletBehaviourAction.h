// What a bullet behaviour does.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

// No values are written out, so position sets the number: None is 0, SetVelocity 1. Inserting a
// name in the middle shifts those after it; append new ones.
REFLECT_ENUM(EBulletBehaviourAction, None, SetVelocity, SetVelocityRandom, AroundRadiusSpeed, SetClockWise,
    AroundStartPos, AimPlayer, AimNearEnemy, SetDamageCount, ResetDamageInterval, SelfExplosion,
    HeadingToNearEnemy, HeadingToRandomEnemy, HeadingToPlayer, HeadingToSummon, AddDamage, AddScale,
    AddScaleTimer, ScreenBounce, bh_Explosion, bh_ShootBullet, AddContTime, VelocityOffset, ReverseDirection,
    AbsorbEnemy, SelfRotateSpeed, SetAroundEntityToPlayer, RepelEnemyFly)

}  // namespace app
