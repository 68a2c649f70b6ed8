// How a skill picks its target.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

// Position gives the number: None is 0, Self 1, NearEnemy 4. Keep the order and append, since
// removing SelfSummon, for example, would turn NearEnemy into 3.
REFLECT_ENUM(ESkillTarget, None, Self, SelfCircle, SelfSummon, NearEnemy, NearEnemyCircle, NearEnemyRandomPoint,
    BornPosCircle, FarEnemy, RandomEnemy, MinHpEnemy, MaxHpEnemy, RandomPoint, BulletHitCreature,
    BulletExplosionPos, CritPos, SummonHitCreature, AddedBuffEnemy, KilledEnemy, KilledEnemyNearestEnemy,
    SelfFaceForward, SelfBackForward, SelfLeftForward, SelfRightForward, SelfMoveForward, PrevTarget,
    BulletBouncePos, ScreenForward, ScreenEdge, SummonMaster, SummonMasterCircle, HatredEnemy, HatredEnemyBack,
    HitMeEnemy, SummonedMonster, SkillMoveTarget, LocalPlayer)

}  // namespace app
