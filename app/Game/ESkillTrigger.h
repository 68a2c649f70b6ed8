// What starts a skill.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

// Values are written out from 0 to 40, so list order does not matter and the next free number is
// 41. Delay is 2 here but the second name, 1, in EBulletBehaviourTrigger, so the two trigger enums
// cannot be cast into each other.
REFLECT_ENUM_VALUES(ESkillTrigger, (None, 0), (OnCreate, 1), (Delay, 2), (Interval, 3), (IntervalDual, 4),
    (IntervalMoveState, 5), (OnHit, 6), (BulletHitEnemy, 7), (SummonHitEnemy, 8), (AddBuffToEnemy, 9),
    (KillEnemy, 10), (KillEnemyViaBuff, 11), (OnSkillCast, 12), (AfterSkillCast, 13), (OnHpLessThan, 14),
    (OnHpMoreThan, 15), (OnHpLoss, 16), (OnHpChanged, 17), (AfterCure, 18), (OnMove1M, 19), (OnPickupExp, 20),
    (OnPickupGold, 21), (OnPickupHp, 22), (OnPickupItem, 23), (OnLevelUp, 24), (OnShieldCreate, 25),
    (OnShieldBreak, 26), (OnShieldDisappear, 27), (OnNearbyHatred, 28), (OnDead, 29), (OnRevive, 30),
    (OnBulletBounce, 31), (OnBulletExplosion, 32), (OnBulletCreate, 33), (OnCrit, 34), (OnDodge, 35),
    (OnSkillRecursionOver, 36), (OnSummonMonster, 37), (OnTheWorldEnd, 38), (OnDashHitObstacle, 39),
    (SkillMoveOver, 40))

}  // namespace app
